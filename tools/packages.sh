# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts in tools/: installs the Debian packages that are missing and
# configures and builds the build directories.

# Everything a build needs, the package's too: go-md2man makes the manual page, file and
# dpkg-shlibdeps (dpkg-dev) find the libraries the package depends on.
ORVANDEL_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev fonts-wine librsvg2-bin
  go-md2man file dpkg-dev libarchive-dev)
# What the program runs: F5 tries the game in DOSBox.
# shellcheck disable=SC2034  # used by the scripts that source this file
ORVANDEL_RUN_PACKAGES=(dosbox)
# Only the tests need these: the peers the written files are tried on, the fuzzer, the checks
# of the code, the scripts and the Python helpers, the package with its files and a virtual X
# server, the platform themes the windows' look is tried under, the accessibility bus the
# windows are read over, Weston to run them on Wayland, and FAT images mounted through
# FUSE as cards, the archives the unpack is tried on made by 7z (and read by bsdtar), and strace,
# which shows which file DOSBox opens.
# shellcheck disable=SC2034  # used by the scripts that source this file
ORVANDEL_TEST_PACKAGES=(dosbox busybox dash clang libclang-rt-14-dev clang-format clang-tidy
  shellcheck python3-pyflakes lintian desktop-file-utils appstream xvfb xdotool x11-utils qt6ct
  qt6-gtk-platformtheme dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi weston qt6-wayland
  dosfstools fusefat libarchive-tools p7zip-full strace)

# The benchmarks and the start-up measurement build with these too.
# shellcheck disable=SC2034  # used by the scripts that source this file
ORVANDEL_BENCH_PACKAGES=(libbenchmark-dev libxcb1-dev mtools)

orvandel_install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  local hint="Missing Debian packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    # At a terminal sudo may ask for the password; elsewhere it must not need one.
    if ! command -v sudo >/dev/null || { [ ! -t 0 ] && ! sudo -n true 2>/dev/null; }; then
      echo "$hint" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  # Another install may hold the package manager's lock: wait for it rather than fail.
  local apt=(apt-get -o DPkg::Lock::Timeout=300)
  if ! "${sudo[@]}" "${apt[@]}" update -qq ||
    ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq \
      --no-install-recommends "${missing[@]}" </dev/null; then
    [ ${#sudo[@]} -eq 0 ] || echo "$hint" >&2
    return 1
  fi
}

# Configures a build directory; on a configured one this only checks the options, quickly.
orvandel_configure() {
  local src=$1 dir=$2
  shift 2
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$dir" "$@" >/dev/null
  else
    cmake -S "$src" -B "$dir" -G Ninja "$@"
  fi
}

# Configures the build directory of one of CMakePresets.json's presets; quiet where it was
# configured before, when this only checks the options.
orvandel_configure_preset() {
  local top=$1 preset=$2
  (cd "$top" && cmake --preset "$preset" >/dev/null)
}

# Installs what a build needs, then builds one target in build/ (the tests' build directory).
orvandel_build_target() {
  local top=$1 target=$2
  orvandel_install_missing "${ORVANDEL_PACKAGES[@]}"
  orvandel_configure_preset "$top" default
  (cd "$top" && cmake --build --preset default --target "$target" -j "$(nproc)")
}
