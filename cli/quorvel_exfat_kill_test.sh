#!/bin/sh
# The kill walk of quorvel_kill_test.sh on an exFAT disk, which has no hard
# links (as a FAT stick): an image made here, attached to a loop device and
# mounted through FUSE (exfat-fuse), so the transaction takes its two-rename
# path. Skipped (77) where the image cannot be made, attached or mounted.
#
# Usage: quorvel_exfat_kill_test.sh PATH_TO_QUORVEL

set -u
here=$(dirname "$0")
for needed in mkfs.exfat mount.exfat-fuse fusermount losetup strace; do
  if ! command -v "$needed" >/dev/null 2>&1; then
    echo "$needed is not installed; the exFAT kill walk is skipped"
    exit 77
  fi
done

scratch=$(mktemp -d)
device=
mounted=0
cleanup() {
  [ "$mounted" -eq 1 ] && fusermount -u "$scratch/mnt" 2>/dev/null
  [ -n "$device" ] && losetup -d "$device" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

dd if=/dev/zero of="$scratch/disk.img" bs=1M count=16 status=none
mkfs.exfat "$scratch/disk.img" >/dev/null 2>&1 || { echo "mkfs.exfat failed; skipped"; exit 77; }
device=$(losetup -f --show "$scratch/disk.img" 2>/dev/null) || { device=; echo "no loop device here; skipped"; exit 77; }
mkdir "$scratch/mnt"
if ! mount.exfat-fuse "$device" "$scratch/mnt" >/dev/null 2>&1; then
  echo "the exFAT image could not be mounted here; skipped"
  exit 77
fi
mounted=1
# No hard links on this disk: that is the point of the walk.
: >"$scratch/mnt/probe"
if ln "$scratch/mnt/probe" "$scratch/mnt/probe2" 2>/dev/null; then
  echo "the exFAT mount gives hard links; the walk would not test the fallback"
  exit 1
fi
rm -f "$scratch/mnt/probe"

TMPDIR="$scratch/mnt" sh "$here/quorvel_kill_test.sh" "$1"
