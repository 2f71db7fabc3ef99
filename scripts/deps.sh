#!/usr/bin/env bash
# Installs the Debian 12 or 13 packages that building, running and testing need.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxcb1-dev
  libzip-dev zlib1g-dev
  libwildmidi-dev libwildmidi-config freepats
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools gstreamer1.0-plugins-ugly gstreamer1.0-x
  xvfb xauth desktop-file-utils shared-mime-info zip unzip pigz
  xscreensaver xscreensaver-data debootstrap binutils
  file dpkg-dev lintian appstream man-db git
  mingw-w64 libz-mingw-w64-dev wine wine64 xdotool
  qt6-image-formats-plugins imagemagick libjpeg-turbo-progs
  libwayland-dev wayland-protocols libxcb-screensaver0-dev libxcb-shm0-dev qt6-wayland
  x11-xserver-utils dbus mutter kwin-wayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
