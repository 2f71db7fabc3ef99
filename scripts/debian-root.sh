#!/usr/bin/env bash
# Makes (once) a minimal Debian root of RELEASE holding PACKAGES:
# debootstrap --variant=minbase, then apt-get install. Built under a
# temporary name and renamed when complete, under a lock, so that a broken or
# concurrent run never leaves a half root in use. Without root or debootstrap
# it says so and makes nothing (the tests that use the root then skip).
# Usage: debian-root.sh ROOT RELEASE [PACKAGE...]
set -euo pipefail
root=${1:?usage: debian-root.sh ROOT RELEASE [PACKAGE...]}
release=${2:?usage: debian-root.sh ROOT RELEASE [PACKAGE...]}
shift 2
mirror=${TESSALOOM_DEBIAN_MIRROR:-http://deb.debian.org/debian}

mkdir -p "$(dirname "$root")"
# One maker at a time; a second waits and then finds the root made.
exec 9>"$root.lock"
flock 9
if [ -e "$root/.complete" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "debian-root.sh: making $root needs root (debootstrap, chroot); not made" >&2
  exit 0
fi
export PATH="$PATH:/usr/sbin:/sbin"
if ! command -v debootstrap >/dev/null; then
  echo "debian-root.sh: debootstrap is not installed; not made" >&2
  exit 0
fi
partial="$root.partial"
# A run that was cut off leaves its partial root; its /proc may still be mounted.
if [ -d "$partial" ]; then
  umount "$partial/proc" 2>/dev/null || true
  rm -rf --one-file-system "$partial"
fi
debootstrap --variant=minbase "$release" "$partial" "$mirror"
if [ $# -gt 0 ]; then
  cleanup() { umount "$partial/proc" 2>/dev/null || true; }
  trap cleanup EXIT
  mount -t proc proc "$partial/proc"
  chroot "$partial" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
    --no-install-recommends "$@"
  chroot "$partial" apt-get clean
  umount "$partial/proc"
  trap - EXIT
fi
touch "$partial/.complete"
# An unfinished root of an older run (a test may have left /proc in it).
if [ -e "$root" ]; then
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
fi
mv "$partial" "$root"
