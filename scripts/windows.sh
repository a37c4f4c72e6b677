#!/usr/bin/env bash
# The Windows build of everything without Qt (the libraries, vennara-cli,
# vennara-makedb, the tests), cross-compiled with Debian's mingw-w64 into
# build-win/ and tested under wine:
#   1. installs the Debian packages it needs (as root; otherwise names them);
#   2. builds SQLite, GoogleTest and libxml2 for Windows from Debian's own
#      source packages into build-win/deps (once: a later run reuses them);
#   3. configures build-win/ with cmake/mingw-w64.cmake, builds, and runs
#      every test under wine (the wine prefix lives in build-win/wine);
#   4. builds vennara-cli for Linux (in build/, or build-win/native when
#      there is no build/) and checks that the
#      Windows program prints the same cells and writes the same XML for the
#      bundled samples, also from a folder with a Chinese name;
#   5. makes the installer of the command line with NSIS
#      (build-win/vennara-cli-VERSION-setup.exe), installs it under wine,
#      converts with the installed program and uninstalls it.
# Exits non-zero when a step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win
deps=$build/deps
triple=x86_64-w64-mingw32
jobs=${VENNARA_JOBS:-2}
# shellcheck source=debsource.sh
. scripts/debsource.sh

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev tcl
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis
  # the Linux program the Windows one is compared with
  libsqlite3-dev zlib1g-dev libgtest-dev libxml2-dev
)

install_packages() {
  local pkg missing=()
  for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Run this script as root once, or: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src entries: the same archive apt already uses.
ensure_deb_src() {
  apt-get source --print-uris sqlite3 >/dev/null 2>&1 && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt-get source needs deb-src entries; run this script as root once." >&2
    exit 1
  fi
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/vennara-deb-src.sources
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/vennara-deb-src.list
  fi
  apt-get update
}

cross_cmake() { # source build extra-options...
  local src=$1 dir=$2; shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" >/dev/null
  cmake --install "$dir" >/dev/null
}

# SQLite: the amalgamation made from Debian's source tree (its generator
# needs tclsh and a native build of its tools), compiled with mingw.
build_sqlite() {
  local src work
  src=$(debian_source "$deps/src" sqlite3)
  work=$deps/work/sqlite3
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$src/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  $triple-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  mkdir -p "$deps/lib" "$deps/include"
  $triple-ar rcs "$deps/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$deps/include/"
}

build_googletest() {
  local src
  src=$(debian_source "$deps/src" googletest)
  cross_cmake "$src" "$deps/work/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# libxml2 reads XML for the tests only: no iconv (UTF-8 input), no
# compression, no network, no programs.
build_libxml2() {
  local src
  src=$(debian_source "$deps/src" libxml2)
  cross_cmake "$src" "$deps/work/libxml2" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
    -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF
}

build_dependencies() {
  local dep
  for dep in sqlite googletest libxml2; do
    [ -f "$deps/.$dep.done" ] && continue
    ensure_deb_src
    echo "Building $dep for Windows in $deps"
    "build_$dep"
    touch "$deps/.$dep.done"
  done
  rm -rf "$deps/src" "$deps/work"
}

# The wine prefix of this build; wineserver stays up while the tests run.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
start_wine() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
  fi
  wineserver -p 2>/dev/null || true  # keeps one server up; one may be up already
  trap 'wineserver -k 2>/dev/null || true' EXIT
  # Wine's own services start with the first program and stay; started here,
  # they hold none of the build's output pipes open (ninja would wait on them).
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

install_packages
build_dependencies
start_wine

emulator="env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;wine"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DVENNARA_WERROR=ON
cmake --build "$build" -j"$jobs"
status=0
# The fixture checks against python3-xlrd and openpyxl (where installed) start
# the program from Python, which cannot start a Windows program; the Linux
# build runs them.
ctest --test-dir "$build" --output-on-failure -j"$jobs" \
  -E '^(xls_fixtures_match_xlrd|xlsx_fixtures_match_openpyxl)$' || status=1

# The Windows program against the Linux one on the bundled samples, run from
# a folder with a Chinese name and a blank in it: the sheet list and every
# sheet's cells, then a conversion per statement type into the same folder.
# The outputs must be byte for byte the same.
compare_with_linux() {
  local linux=$1 windows=$2 work="$build/比较/样本 文件夹" book sheet out
  rm -rf "$build/比较" && mkdir -p "$work"
  cp samples/*.xls* "$work/"
  cd "$work"
  local -A cli=([linux]="$linux/vennara-cli" [windows]="wine $windows/vennara-cli.exe")
  local failed=0 side
  for book in *.xls*; do
    for side in linux windows; do ${cli[$side]} sheets "$book" >"sheets.$side"; done
    cmp -s sheets.linux sheets.windows || { echo "sheets $book differ" >&2; failed=1; }
    while IFS= read -r sheet; do
      for side in linux windows; do ${cli[$side]} cells "$book" "$sheet" >"cells.$side"; done
      cmp -s cells.linux cells.windows || { echo "cells $book $sheet differ" >&2; failed=1; }
    done <sheets.linux
  done
  for side in linux windows; do
    local bin=$linux
    [ $side = windows ] && bin=$windows
    cp "$bin/../share/vennara/Tallorin.db" "数据库.$side.db"
    for type in 1 2; do
      local nsrsbh=91320500MA1DEM001U book=small_enterprise.xls codes=(101=资产负债表 102=利润表 103=现金流量表)
      if [ $type = 2 ]; then
        nsrsbh=91320200MA1DEM002F book=general_enterprise.xlsx
        codes=(201=资产负债表 202=利润表 203=现金流量表 204=所有者权益变动表)
      fi
      ${cli[$side]} --db "数据库.$side.db" taxpayer set --nsrsbh $nsrsbh --nsrmc 苏州禾川贸易有限公司 --type $type >/dev/null
      local args=()
      for out in "${codes[@]}"; do args+=(--statement "${out%%=*}=$book:${out#*=}"); done
      ${cli[$side]} --db "数据库.$side.db" convert --period 2024-12 --report-date 2025-01-15 \
        --out "输出 $side" "${args[@]}" >/dev/null 2>"convert.$type.$side.err"
    done
  done
  cmp -s convert.1.linux.err convert.1.windows.err && cmp -s convert.2.linux.err convert.2.windows.err \
    || { echo "convert's messages differ" >&2; failed=1; }
  if [ -z "$(ls "输出 linux")" ] || ! diff -r "输出 linux" "输出 windows" >&2; then
    echo "the XML files differ" >&2; failed=1
  fi
  cd "$root"
  if [ $failed = 0 ]; then
    echo "vennara-cli.exe under wine: same sheets, cells and XML ($(ls "$work/输出 windows" | wc -l) files) as on Linux"
  fi
  return $failed
}

# The installer made from the installed layout, then used as a user would:
# installed silently into a folder with a Chinese name, the installed
# program finds the user's database made from the shipped copy (none lies
# beside it) and converts, the uninstaller removes the programs and keeps
# the user's database. The installer takes /D= and _?= folders unquoted,
# blanks and all, so it starts through cmd, which passes them on as typed.
installer_check() {
  local version stage=$build/stage setup folder installed own failed=0
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  setup=$build/vennara-cli-$version-setup.exe
  rm -rf "$stage" && cmake --install "$build" --prefix "$stage" >/dev/null
  (cd packaging/windows && makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" vennara.nsi) || return 1
  folder='C:\Program Files\Vennara 安装'
  installed="$WINEPREFIX/drive_c/Program Files/Vennara 安装"
  own="$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')\\vennara\\Tallorin.db"
  rm -rf "$installed"
  wine cmd /c "cd /d $(winepath -w "$build") && $(basename "$setup") /S /D=$folder" || return 1
  [ -f "$installed/bin/vennara-cli.exe" ] && [ -f "$installed/share/vennara/Tallorin.db" ] \
    || { echo "the installer left no program or no shipped database" >&2; return 1; }
  local cli=(wine "$installed/bin/vennara-cli.exe") book='C:\samples\small_enterprise.xls'
  mkdir -p "$WINEPREFIX/drive_c/samples" && cp samples/small_enterprise.xls "$WINEPREFIX/drive_c/samples/"
  "${cli[@]}" --verbose taxpayer set --nsrsbh 91320500MA1DEM001U --nsrmc 苏州禾川贸易有限公司 --type 1 \
    2>"$build/installed.err" >/dev/null || failed=1
  grep -qF "数据库：$own（用户数据文件夹）" "$build/installed.err" \
    || { echo "the installed program used: $(cat "$build/installed.err")" >&2; failed=1; }
  "${cli[@]}" convert --period 2024-12 --statement "101=$book:资产负债表" --statement "102=$book:利润表" \
    --statement "103=$book:现金流量表" >"$build/installed.out" 2>/dev/null || failed=1
  grep -q '\.xml$' "$build/installed.out" || { echo "the installed program wrote no XML" >&2; failed=1; }
  wine cmd /c "cd /d $folder && uninstall.exe /S _?=$folder" || failed=1
  [ ! -e "$installed/bin/vennara-cli.exe" ] || { echo "the uninstaller left the program" >&2; failed=1; }
  "${cli[0]}" cmd /c if exist "$own" echo kept 2>/dev/null | grep -q kept \
    || { echo "the uninstaller removed the user's database" >&2; failed=1; }
  [ $failed = 0 ] && echo "installer $(basename "$setup"): installed, converted, uninstalled; the user's database kept"
  return $failed
}

# The Linux program to compare with: that of ./test.sh's build/ where there
# is one (CI has just built it), otherwise one of its own.
native=$root/build
if [ ! -f "$native/CMakeCache.txt" ]; then
  native=$build/native
  cmake -S . -B "$native" -G Ninja -DVENNARA_QT=OFF >/dev/null
fi
cmake --build "$native" -j"$jobs" --target vennara-cli shipped_db
compare_with_linux "$native/bin" "$build/bin" || status=1
installer_check || status=1
exit $status
