#!/bin/sh
# Runs a Win32 program of this build under Wine, quietly, in a prefix that
# belongs to the build tree (WINEPREFIX may be set by the caller instead).
: "${WINEPREFIX:=$(pwd)/.wineprefix}"
case "$WINEPREFIX" in */build/win32/*) ;; esac
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
