# Installs what the build needs on a fresh Debian machine, only when missing.

apt_updated=0
# apt_install [--with-recommends] PACKAGE...
apt_install() {
  local recommends=--no-install-recommends
  if [ "${1:-}" = --with-recommends ]; then
    recommends=
    shift
  fi
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing with apt-get: ${missing[*]}"
  if [ "$apt_updated" -eq 0 ]; then
    apt-get update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $recommends "${missing[@]}"
}

# strace lets the command-line tests make real system calls fail; exfat-fuse and
# exfatprogs give them a disk without hard links (as a FAT stick) to run on.
need_native_deps() {
  apt_install g++ cmake make libgtest-dev libgmock-dev googletest libbenchmark-dev strace exfat-fuse exfatprogs
}

# Instruction counts for scripts/bench-floor.sh.
need_bench_deps() {
  apt_install gcc valgrind
}

# clang with libFuzzer and the sanitizer runtimes, for scripts/fuzz.sh.
need_fuzz_deps() {
  apt_install clang libclang-rt-14-dev
}

# The 32-bit Windows cross build and running its programs under Wine: the
# MinGW-w64 i686 toolchain, 32-bit Wine (i386 packages on an amd64 machine),
# and Xvfb and ImageMagick for driving the dialog and taking its picture without a display;
# twm, a small window manager, to see the rescue window laid out under one.
need_windows_deps() {
  if [ "$(dpkg --print-architecture)" = amd64 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt_updated=0  # the i386 package lists are not there yet
  fi
  apt_install g++-mingw-w64-i686 binutils-mingw-w64-i686 xvfb imagemagick twm
  # Wine draws its windows with libraries and fonts that it only recommends.
  apt_install --with-recommends wine wine32 fonts-wine
}

# Release packaging (scripts/package.sh, scripts/package-test.sh): zip for the
# Windows archive (unzip to look inside it), dpkg-dev for CPack's .deb
# (dpkg-shlibdeps works out its dependency on libc6), debootstrap for a fresh
# Debian to install the .deb in.
need_package_deps() {
  apt_install zip unzip dpkg-dev file debootstrap
}
