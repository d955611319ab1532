#!/bin/sh
# The command line under node refuses a module whose side module is not one
# it can run, before dlopen, naming the file and why; and says that serving
# is not available here. One line per case: name, what stands as Tarvo5.wasm,
# the words the error must hold.
#   check-module-code.sh NODE GAUGEHOST_JS WIN32_DIR WORK_DIR
set -u
node="$1"; js="$2"; win32_dir="$3"; work="$4"
build="$(dirname "$js")"
rm -rf "$work"; mkdir -p "$work/code"
cp "$win32_dir/Tarvo5.gau" "$work/Tarvo5.gau"
status=0
size=$(wc -c < "$build/Tarvo5.wasm")

while IFS='|' read -r name make expected; do
  [ -n "$name" ] || continue
  rm -f "$work/code/Tarvo5.wasm"
  sh -c "$make" make "$build" "$work/code/Tarvo5.wasm" "$size"
  TARVO_MODULE_DIR="$work/code" "$node" "$js" inspect "$work/Tarvo5.gau" > "$work/$name.out" 2> "$work/$name.err"
  rc=$?
  if [ $rc -ne 1 ] || ! grep -q "$expected" "$work/$name.err"; then
    echo "$name: exit $rc, expected 1 and '$expected' in:"; cat "$work/$name.err"; status=1
  else
    echo "$name: $(cat "$work/$name.err")"
  fi
done <<'CASES'
cut_short|head -c $(($3 - 100)) "$1/Tarvo5.wasm" > "$2"|a section runs past its end
main_module|cp "$1/gaugehost.wasm" "$2"|not a side module
no_records|cp "$1/plain_side_module.wasm" "$2"|exports no record ImportTable
not_webassembly|printf 'MZ not a module' > "$2"|not a WebAssembly module
empty|: > "$2"|an empty file
missing|true|cannot be loaded from
CASES

"$node" "$js" serve "$work/Tarvo5.gau" > "$work/serve.out" 2>&1
rc=$?
if [ $rc -eq 0 ] || ! grep -q "not available on this platform" "$work/serve.out"; then
  echo "serve: exit $rc:"; cat "$work/serve.out"; status=1
else
  echo "serve: $(cat "$work/serve.out")"
fi
exit $status
