#!/bin/sh
# Runs every line of commands.txt with the native gaugehost and with
# gaugehost.exe under Wine (all of them in one start of Wine, from a batch
# file), each in its own copy of tests/panels: the exit status, a line of
# stderr and a line of stdout must be what the table says, the two builds
# must print the same, and a file the table names must be left as it was.
#   check-commands.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
set -u
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
native="$(absolute "$1")"; win32_dir="$(absolute "$2")"; work="$(absolute "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
table="$here/commands.txt"
rm -rf "$work"; mkdir -p "$work"

# A copy of the panel files, the default panel and the modules for each build.
for build in native wine; do
  mkdir -p "$work/$build/tests" "$work/$build/panels"
  cp -R "$source_dir/tests/panels" "$work/$build/tests/panels"
  cp -R "$source_dir/panels/tarvo" "$work/$build/panels/tarvo"
  cd "$work/$build/tests/panels"
  cp "$win32_dir/Tarvo5.gau" "$win32_dir/tarvo1.gau" .
  ln Tarvo5.gau TARVO5.GAU.link  # the module under another name
  printf 'panel screen_windows.cfg\nclick SWlnad 30 30\n' > click_typo.scn
  printf 'panel screen_windows.cfg\nset landing_lite 1\n' > set_typo.scn
  printf 'panel screen_windows.cfg\nupdate\nrender screen_windows.cfg\n' > render_over_panel.scn
  printf 'golden_self - screen_windows.cfg\n' > golden_self.png
  printf 'time,throttle_lever\n0,1\n1,2\n' > flight.csv
  printf 'panel screen_windows.cfg\nreplay flight.csv\nupdate\nrender flight.csv\n' > render_over_flight.scn
  printf 'panel screen_windows.cfg\nupdate\n' > update_once.scn
  printf '{"op":"move","section":"Window00","gauge":"gauge00","x":1e400,"y":0}' > huge_number.json
  head -c 80000 /dev/zero | tr '\0' '[' > deep.json
  printf '{"op":"move","section":"Window01","gauge":"gauge02","x":610,"y":800}' > move.json
  cp screen_windows.cfg read_only.cfg; chmod 0444 read_only.cfg
  cp screen_windows.cfg read_only_forced.cfg; chmod 0444 read_only_forced.cfg
  # A panel file 40 bytes short of the reader's limit, and an add that passes it.
  { cat screen_windows.cfg; printf '// '; head -c $((67108864 - $(wc -c < screen_windows.cfg) - 44)) /dev/zero | tr '\0' x; echo; } > near_limit.cfg
  printf '{"op":"add","section":"Window00","name":"Tarvo5!SWland","x":0,"y":0,"parameter":"a parameter long enough to pass the limit"}' > grow.json
done

# The table's cases, numbered from 1: exit|args|stderr|stdout|untouched.
grep -v -e '^#' -e '^ *$' "$table" | sed 's/ *| */|/g' > "$work/cases"

# Native: one run each.
cd "$work/native/tests/panels"
n=0
while IFS='|' read -r want args err out file; do
  n=$((n + 1))
  [ "$file" = "-" ] || cksum < "$file" > "$work/native-$n.before"
  # shellcheck disable=SC2086  # the words of the line are the arguments
  "$native" $args < /dev/null > "$work/native-$n.out" 2> "$work/native-$n.err"
  echo $? > "$work/native-$n.rc"
done < "$work/cases"
count=$n

# Wine: every case from one batch file.
exe="Z:$(echo "$win32_dir/gaugehost.exe" | tr / '\\')"
w="Z:$(echo "$work" | tr / '\\')"
batch="$work/wine/tests/panels/cases.bat"
printf '@echo off\r\n' > "$batch"
n=0
while IFS='|' read -r want args err out file; do
  n=$((n + 1))
  printf '"%s" %s > "%s\\wine-%s.out" 2> "%s\\wine-%s.err"\r\n>"%s\\wine-%s.rc" echo %%ERRORLEVEL%%\r\n' \
    "$exe" "$args" "$w" $n "$w" $n "$w" $n >> "$batch"
done < "$work/cases"
cd "$work/wine/tests/panels"
n=0
while IFS='|' read -r want args err out file; do
  n=$((n + 1))
  [ "$file" = "-" ] || cksum < "$file" > "$work/wine-$n.before"
done < "$work/cases"
"$source_dir/cmake/wine-run.sh" cmd /c cases.bat

status=0
n=0
while IFS='|' read -r want args err out file; do
  n=$((n + 1))
  for build in native wine; do
    case_dir="$work/$build/tests/panels"
    rc="$(tr -d '\r ' < "$work/$build-$n.rc")"
    tr -d '\r' < "$work/$build-$n.err" > "$work/$build-$n.err.txt"
    tr -d '\r' < "$work/$build-$n.out" > "$work/$build-$n.out.txt"
    sed 's/^ *//' "$work/$build-$n.err.txt" > "$work/$build-$n.err.lines"
    sed 's/^ *//' "$work/$build-$n.out.txt" > "$work/$build-$n.out.lines"
    fail() { echo "$build: gaugehost $args: $1"; status=1; }
    [ "$rc" = "$want" ] || fail "exit status $rc, not $want"
    if [ "$err" != "-" ]; then
      grep -qxF -- "$err" "$work/$build-$n.err.lines" || { fail "no stderr line '$err'; stderr:"; sed 's/^/    /' "$work/$build-$n.err.txt"; }
    fi
    if [ "$out" != "-" ]; then
      grep -qxF -- "$out" "$work/$build-$n.out.lines" || { fail "no stdout line '$out'; stdout:"; sed 's/^/    /' "$work/$build-$n.out.txt" | head -20; }
    fi
    if [ "$file" != "-" ]; then
      (cd "$case_dir" && cksum < "$file") | cmp -s - "$work/$build-$n.before" || fail "$file changed"
    fi
  done
  cmp -s "$work/native-$n.out.txt" "$work/wine-$n.out.txt" || { echo "gaugehost $args: native and Wine print different stdout:"; diff "$work/native-$n.out.txt" "$work/wine-$n.out.txt" | head -10; status=1; }
  cmp -s "$work/native-$n.err.txt" "$work/wine-$n.err.txt" || { echo "gaugehost $args: native and Wine print different stderr:"; diff "$work/native-$n.err.txt" "$work/wine-$n.err.txt" | head -10; status=1; }
done < "$work/cases"
echo "$count command lines, natively and under Wine"
exit $status
