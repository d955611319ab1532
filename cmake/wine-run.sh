#!/bin/sh
# Runs a Win32 program of this build under Wine, quietly. Unless the caller
# sets WINEPREFIX, the prefix lives beside the program, in its build tree.
if [ -z "$WINEPREFIX" ]; then
  WINEPREFIX="$(cd "$(dirname "$1")" && pwd)/.wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts in a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
