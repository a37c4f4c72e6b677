# Debian's own source of a package, with Debian's patches, unpacked once into
# a folder; the Windows builds compile their dependencies from it. Sourced,
# not run. Needs deb-src entries (scripts/windows.sh adds them).
#   debian_source FOLDER PACKAGE   prints the unpacked source's folder
debian_source() {
  local into=$1 package=$2 folder
  folder=$(find "$into" -mindepth 1 -maxdepth 1 -type d -name "$package-*" 2>/dev/null | sort | tail -1)
  if [ -z "$folder" ]; then
    mkdir -p "$into"
    (cd "$into" && apt-get source -q "$package" >&2) || true
    folder=$(find "$into" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
  fi
  if [ -z "$folder" ]; then
    echo "Debian's source of $package could not be fetched (apt-get source $package)." >&2
    return 1
  fi
  echo "$folder"
}
