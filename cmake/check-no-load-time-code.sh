#!/bin/sh
# Fails when a module object has code that runs at load: constructor tables
# (.ctors, .init_array) or the compiler's static initialisation functions.
# usage: check-no-load-time-code.sh OBJDUMP OBJECT...
objdump=$1; shift
status=0
for object in "$@"; do
  if "$objdump" -h "$object" | grep -E '\.(ctors|init_array|CRT\$XC)' >/dev/null; then
    echo "$object: has a constructor table"; status=1
  fi
  if "$objdump" -t "$object" | grep -E '_GLOBAL__sub_I|__static_initialization_and_destruction' >/dev/null; then
    echo "$object: has static initialisation code"; status=1
  fi
done
[ $status -eq 0 ] && echo "no load-time code in $# objects"
exit $status
