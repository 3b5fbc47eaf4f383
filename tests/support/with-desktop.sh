#!/usr/bin/env bash
# Runs a command inside a private desktop of its own: Xvfb on a free display,
# openbox, a private D-Bus session with an unlocked gnome-keyring, and fresh
# HOME / XDG folders / NUBO_DATA_DIR. Everything is removed when the command
# ends, also when it fails or is killed.
#   with-desktop.sh [--no-wm] command args...
set -u
wm=1
if [ "${1:-}" = "--no-wm" ]; then wm=0; shift; fi
# Listing a test program's cases needs no desktop.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac

tmp=$(mktemp -d "${TMPDIR:-/tmp}/nubo-desktop.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$tmp/home
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime NUBO_DATA_DIR=$tmp/data/Nubo
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
# The web engine's sandbox refuses to run as root.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox ${QTWEBENGINE_CHROMIUM_FLAGS:-}"; fi

# Xvfb chooses a free display itself and tells us which.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
if [ ! -s "$tmp/display" ]; then echo "with-desktop: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; fi
export DISPLAY=":$(tr -d '\n' <"$tmp/display")"

if [ $wm -eq 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # openbox announces itself on the root window once it manages windows.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

# A private session bus with an unlocked keyring for the command. The bus has a
# configuration of our own: it starts none of the machine's D-Bus services (a
# desktop portal would answer beside a test's stand-in), only those whose
# .service file a test puts in NUBO_TEST_DBUS_SERVICES (tests/support/SessionServices.h).
export NUBO_TEST_DBUS_SERVICES=$tmp/dbus-services
mkdir -p "$NUBO_TEST_DBUS_SERVICES"
cat >"$tmp/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$NUBO_TEST_DBUS_SERVICES</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$tmp/session-bus.conf" -- bash -c '
  printf "nubo-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  "$@"; status=$?
  pkill -u "$(id -u)" -f "^gnome-keyring-daemon.*$XDG_RUNTIME_DIR" 2>/dev/null
  exit $status' nubo-desktop "$@" 2> >(grep -v "^dbus-daemon\[" >&2)
exit $?
