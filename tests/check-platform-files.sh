#!/bin/sh
# What differs between systems lives in the files of one system, which CMake
# picks (host/os/*_posix.cpp, *_win32.cpp, *_wasm.cpp, and the tests' own): any other file
# of the host, its tests, benchmarks or fuzz targets that asks the compiler
# which system it is for fails this check.
#   check-platform-files.sh SOURCE_DIR
src="$1"
status=0
for file in $(grep -rlE '\b(_WIN32|__MINGW32__|_MSC_VER|__EMSCRIPTEN__)\b' "$src/host" "$src/tests" "$src/bench" "$src/fuzz" \
    --include='*.cpp' --include='*.h' --include='*.c'); do
  case "$file" in
    *_posix.cpp | *_posix.h | *_win32.cpp | *_win32.h | *_wasm.cpp | *_wasm.h) continue ;;
  esac
  echo "${file#$src/}: tests the system it is built for; that belongs in a file of one system (host/os/)"
  status=1
done
[ $status -eq 0 ] && echo "platform files: no other file tests the system it is built for"
exit $status
