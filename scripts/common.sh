# Shared by run.sh and test.sh: install what the build needs, then configure
# and build into build/. Sourced, not run.

# Debian packages the build and the tests need. Qt joins with the desktop
# application (qt6-translations-l10n: Qt's own dialogs in the system's
# language); libxml2 is a test-only oracle for well-formed XML, and
# python3-xlrd and python3-openpyxl the oracles the reader's fixtures are
# checked against.
VENNARA_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev zlib1g-dev libgtest-dev libxml2-dev python3-xlrd python3-openpyxl
  qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-noto-cjk
)

vennara_missing_packages() {
  local pkg missing=()
  for pkg in "${VENNARA_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$pkg")
  done
  echo "${missing[@]}"
}

# Installs the missing packages (apt-get update once, then one install).
vennara_install() {
  local missing
  missing=$(vennara_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: $missing" >&2
    echo "Run this script as root once, or: sudo apt-get install $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  # shellcheck disable=SC2086
  apt-get install -y --no-install-recommends $missing
}

# Configures (once) and builds the tree in the given folder with extra CMake options.
vennara_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

# Configures a tree and builds only the named targets (a space-separated list).
vennara_build_targets() {
  local dir=$1 targets=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@"
  # shellcheck disable=SC2086
  cmake --build "$dir" --target $targets
}
