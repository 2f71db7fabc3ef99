#!/usr/bin/env bash
# Proves the project on Debian 13: in a build root made once with
# debootstrap --variant=minbase (ROOT, kept and reused), installs what
# scripts/deps.sh names, clones SOURCE's current commit into it, runs the
# plain build and its tests there, and puts the Debian package built there
# into OUT. Exit status 77 (skipped) without root or debootstrap.
# Usage: build-root.sh ROOT SOURCE OUT
set -euo pipefail
root=${1:?usage: build-root.sh ROOT SOURCE OUT}
source=${2:?usage: build-root.sh ROOT SOURCE OUT}
out=${3:?usage: build-root.sh ROOT SOURCE OUT}
here=$(cd "$(dirname "$0")" && pwd)
export PATH="$PATH:/usr/sbin:/sbin"
if [ "$(id -u)" -ne 0 ]; then
  echo "build-root.sh: a Debian 13 build root needs root (debootstrap, chroot); skipped" >&2
  exit 77
fi
if ! command -v debootstrap >/dev/null; then
  echo "build-root.sh: debootstrap is not installed; skipped" >&2
  exit 77
fi
bash "$here/debian-root.sh" "$root" trixie

# Runs a command in the root with a bare environment, in a mount namespace
# of its own, so that its mounts go with it however it ends.
in_root() {
  unshare --mount --propagation private -- bash -c '
    set -e
    r=$1
    shift
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount -t sysfs sysfs "$r/sys"
    exec chroot "$r" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
  ' in_root "$root" "$@"
}

# One run at a time in the root; the commit under test, cloned afresh.
exec 9>"$root.run.lock"
flock 9
work=/work
rm -rf --one-file-system "${root:?}$work"
mkdir -p "$root$work"
if ! commit=$(git -C "$source" rev-parse HEAD 2>/dev/null); then
  echo "build-root.sh: $source is not a git checkout; the build root tests a commit" >&2
  exit 1
fi
git clone --quiet --no-checkout "$source" "$root$work/tessaloom"
git -C "$root$work/tessaloom" checkout --quiet --detach "$commit"
echo "build-root.sh: commit $commit in $root (Debian $(cat "$root/etc/debian_version"))"

in_root bash $work/tessaloom/scripts/deps.sh
in_root env QT_QPA_PLATFORM=offscreen GST_PLUGIN_FEATURE_RANK=fakeaudiosink:MAX bash -c "
  set -e
  bash $work/tessaloom/scripts/build.sh $work/build -DTESSALOOM_WERROR=ON \
    -DTESSALOOM_DEBIAN_ROOT_TESTS=OFF
  ctest --test-dir $work/build --output-on-failure -j \$(nproc)
  cmake --build $work/build --target package
"
mkdir -p "$out"
rm -f "$out"/tessaloom_*.deb
cp "$root$work"/build/tessaloom_*.deb "$out/"
# The root is kept for the next run; its build (some gigabytes) only when it failed.
rm -rf --one-file-system "${root:?}$work"
echo "build-root.sh: plain build and tests passed on Debian 13; package in $out"
