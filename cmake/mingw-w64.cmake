# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the POSIX-threads
# variant (std::thread and std::mutex need it). Programs are linked
# statically, so they run without the compiler's DLLs beside them. Libraries
# built for Windows elsewhere (scripts/windows.sh puts SQLite, GoogleTest and
# libxml2 in build-win/deps) are found through CMAKE_PREFIX_PATH.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_PREFIX_PATH=$PWD/build-win/deps
#
# CMAKE_CROSSCOMPILING_EMULATOR (wine unless given) runs the programs the build
# itself needs (vennara-makedb) and the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VENNARA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VENNARA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VENNARA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VENNARA_MINGW_TRIPLE}-windres)

# Headers, libraries and package files only from the Windows side: the
# compiler's own tree and the prefixes given on the command line.
set(CMAKE_FIND_ROOT_PATH /usr/${VENNARA_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The dependencies' own package files carry what a static link needs (libxml2's
# LIBXML_STATIC); zlib's static library rather than zlib1.dll's import library.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
