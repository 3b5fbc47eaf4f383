#!/usr/bin/env bash
# Installs exactly the Debian packages Nubo needs that are not installed yet.
# A second run only asks dpkg and costs seconds.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-multimedia-dev qt6-pdf-dev
  qt6-image-formats-plugins qt6-svg-dev
  libx11-dev libxtst-dev libxi-dev libssl-dev libsecret-1-dev libglib2.0-dev
  libzip-dev libgif-dev libpng-dev libjpeg-dev libpocketsphinx-dev libicu-dev libheif-dev libcurl4-openssl-dev
  libgstreamer1.0-dev libgtest-dev libgmock-dev libbenchmark-dev
  # run and test
  xvfb openbox xdotool x11-utils x11-xkb-utils xclip dbus dbus-x11 gnome-keyring libsecret-tools
  lxterminal zenity at-spi2-core
  ffmpeg espeak-ng sox pocketsphinx-en-us antiword
  fonts-dejavu-core fonts-noto-color-emoji fonts-material-design-icons-iconfont
  gstreamer1.0-plugins-good gstreamer1.0-libav
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
