#!/usr/bin/env bash
# Makes (once) a Debian 13 root holding only what a recipient's desktop has:
# Qt 6 Widgets with its platform plugins and GStreamer with its base and good
# plugins. Built under a temporary name and renamed when complete, under a
# lock, so that a broken or concurrent run never leaves a half root in use.
# Usage: recipient-root.sh ROOT
set -euo pipefail
root=${1:?usage: recipient-root.sh ROOT}
packages=(libqt6widgets6 qt6-qpa-plugins libgstreamer1.0-0 gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good)
mirror=${TESSALOOM_DEBIAN_MIRROR:-http://deb.debian.org/debian}

mkdir -p "$(dirname "$root")"
# One maker at a time; a second waits and then finds the root made.
exec 9>"$root.lock"
flock 9
if [ -e "$root/.complete" ]; then
  exit 0
fi
# Without root or debootstrap the test that uses the root says why it skips.
if [ "$(id -u)" -ne 0 ]; then
  echo "recipient-root.sh: making $root needs root (debootstrap, chroot); not made" >&2
  exit 0
fi
if ! command -v debootstrap >/dev/null && [ ! -x /usr/sbin/debootstrap ]; then
  echo "recipient-root.sh: debootstrap is not installed; not made" >&2
  exit 0
fi
export PATH="$PATH:/usr/sbin:/sbin"
partial="$root.partial"
# A run that was cut off leaves its partial root; its /proc may still be mounted.
if [ -d "$partial" ]; then
  umount "$partial/proc" 2>/dev/null || true
  rm -rf --one-file-system "$partial"
fi
debootstrap --variant=minbase trixie "$partial" "$mirror"
cleanup() { umount "$partial/proc" 2>/dev/null || true; }
trap cleanup EXIT
mount -t proc proc "$partial/proc"
chroot "$partial" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
  --no-install-recommends "${packages[@]}"
chroot "$partial" apt-get clean
umount "$partial/proc"
trap - EXIT
touch "$partial/.complete"
# An unfinished root of an older run (a test may have left /proc in it).
if [ -e "$root" ]; then
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
fi
mv "$partial" "$root"
