#!/usr/bin/env bash
# The desktop program for Windows, outside CI: Debian ships no Qt for Windows,
# so this builds the part of Qt the program uses (Core, Gui, Widgets, Svg and
# the windows and offscreen platform plugins) for mingw-w64 from Debian's own
# Qt source packages, then the program and its window tests against it, and
# runs those tests under wine with the offscreen platform.
#   build-qtwin/src   Debian's qt6-base and qt6-svg sources
#   build-qtwin/qt    the Windows Qt (a later run reuses it)
#   build-qtwin/app   the program and app_tests.exe, with Qt's DLLs beside them
# Needs scripts/windows.sh to have run once (packages, deb-src, the Windows
# SQLite, GoogleTest and libxml2 in build-win/deps). Takes about an hour on
# two cores the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-qtwin
qt=$work/qt
deps=$root/build-win/deps
jobs=${VENNARA_JOBS:-2}
triple=x86_64-w64-mingw32
# shellcheck source=debsource.sh
. scripts/debsource.sh

[ -f "$deps/.libxml2.done" ] || { echo "Run scripts/windows.sh first." >&2; exit 1; }
command -v qmake6 >/dev/null || [ -x /usr/lib/qt6/libexec/moc ] || {
  echo "The Linux Qt (qt6-base-dev) provides the tools; run ./test.sh first." >&2; exit 1; }

# Qt 6.4's windows platform plugin takes the dynamic OpenGL path whenever the
# dynamicgl feature is on, even with OpenGL itself off; it then names types
# that do not exist. The path is taken only when both are on.
patch_qtbase() {
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$1/src/plugins/platforms/windows/qwindowswindow.cpp"
}

# The Qt tools (moc, uic, rcc) are the Linux ones (QT_HOST_PATH); Qt itself is
# built as DLLs. Debian's source leaves out the Wacom header the tablet
# support needs, so tablet events are off; what the program does not use is
# off too.
qt_cmake() { # source build extra-options...
  local src=$1 dir=$2; shift 2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$qt" -DCMAKE_PREFIX_PATH="$qt" \
    -DCMAKE_EXE_LINKER_FLAGS= -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"
  cmake --build "$dir" -j"$jobs"
  cmake --install "$dir"
}

if [ ! -f "$qt/.qtbase.done" ]; then
  qtbase=$(debian_source "$work/src" qt6-base)
  patch_qtbase "$qtbase"
  qt_cmake "$qtbase" "$work/qtbase" \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
  touch "$qt/.qtbase.done"
fi
if [ ! -f "$qt/.qtsvg.done" ]; then
  qtsvg=$(debian_source "$work/src" qt6-svg)
  qt_cmake "$qtsvg" "$work/qtsvg"
  touch "$qt/.qtsvg.done"
fi

# The program and its window tests, with the DLLs they need beside them: Qt's,
# the compiler's runtime, and the platform plugins in platforms/.
app=$work/app
cmake -S . -B "$app" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt;$deps" -DVENNARA_QT=ON -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$app" -j"$jobs" --target vennara app_tests
bin=$app/bin
cp "$qt"/bin/Qt6{Core,Gui,Widgets,Svg}.dll "$bin/"
cp /usr/lib/gcc/$triple/*-posix/{libstdc++-6,libgcc_s_seh-1}.dll /usr/$triple/lib/libwinpthread-1.dll "$bin/"
mkdir -p "$bin/platforms" "$bin/imageformats"
cp "$qt"/plugins/platforms/q{windows,offscreen}.dll "$bin/platforms/"
cp "$qt"/plugins/imageformats/qsvg.dll "$bin/imageformats/" 2>/dev/null || true

export WINEPREFIX=$root/build-win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$bin"
QT_QPA_PLATFORM=offscreen wine app_tests.exe
