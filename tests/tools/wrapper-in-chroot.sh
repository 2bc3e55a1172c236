#!/bin/sh
# The emulated writer's wrapper where / is not a mount point, as in a package builder's chroot:
# the drive scan still finds the emulated drive, and the fake sysfs tree it mounts stays in
# its own namespace even when /sys is a shared mount (it would otherwise reach the mounts it
# was copied from).
#   wrapper-in-chroot.sh WRAPPER
# Runs in a private mount namespace of its own; exits 77 (skipped) without root or unshare.
set -eu
wrapper=$1
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  echo "needs root and unshare -m"
  exit 77
fi
if [ "${2:-}" != inside ]; then
  base=$(mktemp -d)
  status=0
  unshare -m -- sh "$0" "$wrapper" inside "$base" || status=$?
  rmdir "$base"
  exit $status
fi

# A root folder that is not a mount point itself: a folder of a tmpfs, the system's folders
# bound into it, its /sys shared.
base=$3
mount -t tmpfs tmpfs "$base"
root=$base/root
mkdir -p "$root"
for d in usr etc proc sys dev; do
  mkdir -p "$root/$d"
  mount --rbind "/$d" "$root/$d"
done
mkdir -p "$root/tmp"
mount -t tmpfs tmpfs "$root/tmp"
for d in bin sbin lib lib32 lib64 libx32; do
  if [ -L "/$d" ]; then ln -s "$(readlink "/$d")" "$root/$d"; elif [ -d "/$d" ]; then
    mkdir -p "$root/$d" && mount --rbind "/$d" "$root/$d"
  fi
done
# The wrapper and its library, at the same paths.
tools=$(dirname "$(dirname "$wrapper")")
lib=$(sed -n "s/^lib='\(.*\)'$/\1/p" "$wrapper")
for d in "$tools" "$(dirname "$lib")"; do
  mkdir -p "$root$d"
  mount --bind "$d" "$root$d"
done
mount --make-shared "$root/sys"
if mountpoint -q "$root" 2>/dev/null; then
  echo "the test's root folder is a mount point"
  exit 1
fi

state=$(mktemp -d "$root/tmp/fakesg.XXXXXX")
printf 'cdr-empty\n' > "$state/disc"
status=0
out=$(chroot "$root" env TMPDIR="${state#"$root"}" FAKESG_DEVICE=/dev/fakecd \
  FAKESG_STATE="${state#"$root"}/disc" FAKESG_OUT="${state#"$root"}/out.bin" \
  "$wrapper" scanbus 2>&1) || status=$?
echo "$out"
case $out in
  *FAKEVEND*) ;;
  *)
    echo "FAIL: the scan in the chroot does not find the emulated drive (exit $status)"
    exit 1
    ;;
esac
check=$(chroot "$root" env TMPDIR="${state#"$root"}" FAKESG_SCAN_CHECK=1 "$wrapper" 2>&1) || {
  echo "FAIL: the wrapper says the scan is unavailable in the chroot: $check"
  exit 1
}
if findmnt -n "$root/sys/bus" > /dev/null; then
  echo "FAIL: the fake tree reached the namespace the wrapper was started from"
  exit 1
fi
echo "PASS"
