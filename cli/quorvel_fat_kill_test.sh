#!/bin/sh
# The kill walk of quorvel_kill_test.sh on a FAT disk, which has no hard
# links: a FAT image made here and mounted through FUSE (fusefat), so the
# transaction takes its two-rename path. Skipped (77) where the image cannot
# be made or mounted.
#
# Usage: quorvel_fat_kill_test.sh PATH_TO_QUORVEL

set -u
here=$(dirname "$0")
for needed in fusefat mkfs.vfat fusermount strace; do
  if ! command -v "$needed" >/dev/null 2>&1; then
    echo "$needed is not installed; the FAT kill walk is skipped"
    exit 77
  fi
done

scratch=$(mktemp -d)
mounted=0
cleanup() {
  [ "$mounted" -eq 1 ] && fusermount -u "$scratch/mnt" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

dd if=/dev/zero of="$scratch/fat.img" bs=1M count=16 status=none
mkfs.vfat "$scratch/fat.img" >/dev/null 2>&1 || { echo "mkfs.vfat failed; skipped"; exit 77; }
mkdir "$scratch/mnt"
if ! fusefat -o rw+ "$scratch/fat.img" "$scratch/mnt" >/dev/null 2>&1; then
  echo "the FAT image could not be mounted here; skipped"
  exit 77
fi
mounted=1
# No hard links on this disk: that is the point of the walk.
: >"$scratch/mnt/probe"
if ln "$scratch/mnt/probe" "$scratch/mnt/probe2" 2>/dev/null; then
  echo "the FAT mount gives hard links; the walk would not test the fallback"
  exit 1
fi
rm -f "$scratch/mnt/probe"

# Every third call: a FUSE disk is slow, and the pattern of calls repeats.
QUORVEL_KILL_STRIDE=3 TMPDIR="$scratch/mnt" sh "$here/quorvel_kill_test.sh" "$1"
