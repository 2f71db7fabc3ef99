#!/usr/bin/env bash
# Makes (once) a Debian 13 root holding only what a recipient's desktop has:
# Qt 6 Widgets with its platform plugins and GStreamer with its base and good
# plugins. Usage: recipient-root.sh ROOT
set -euo pipefail
root=${1:?usage: recipient-root.sh ROOT}
exec bash "$(dirname "$0")/debian-root.sh" "$root" trixie \
  libqt6widgets6 qt6-qpa-plugins libgstreamer1.0-0 gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good
