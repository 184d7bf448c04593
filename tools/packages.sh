# Sourced by the scripts in tools/: installs the Debian packages that are missing and
# configures and builds the build directories.

# Everything a build needs.
ORVANDEL_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev fonts-wine)
# Only the tests need these: the peers the written files are tried on, and the fuzzer.
ORVANDEL_TEST_PACKAGES=(dosbox busybox dash clang libclang-rt-14-dev)

orvandel_install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" </dev/null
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

# Installs what a build needs, then builds one target in build/ (the tests' build directory).
orvandel_build_target() {
  local top=$1 target=$2
  orvandel_install_missing "${ORVANDEL_PACKAGES[@]}"
  orvandel_configure "$top" "$top/build" >/dev/null
  cmake --build "$top/build" --target "$target" -j "$(nproc)"
}
