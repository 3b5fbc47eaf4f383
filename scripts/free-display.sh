#!/usr/bin/env bash
# Prints the number of an X display that nobody uses yet.
for n in $(seq 90 400); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    echo "$n"
    exit 0
  fi
done
exit 1
