# Sourced by tools/test and tools/run: installs the Debian packages that are missing.

# Everything a build and a test run need, and the peers the written files are tried on.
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
