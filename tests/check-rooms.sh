#!/bin/sh
# The host's rooms, lowest first. A file may include headers of its own room
# and of the rooms below it; an include that reaches up fails this check.
#   check-rooms.sh HOST_DIR
host="$1"
rooms="base os format module sim simlink panel draw describe scenario serve web cli"
status=0
rank() { i=0; for r in $rooms; do [ "$r" = "$1" ] && { echo $i; return; }; i=$((i + 1)); done; echo -1; }
for room in $rooms; do
  mine=$(rank "$room")
  for file in "$host/$room"/*.h "$host/$room"/*.cpp; do
    [ -f "$file" ] || continue
    for used in $(sed -n 's/^#include "\([a-z]*\)\/.*/\1/p' "$file" | sort -u); do
      theirs=$(rank "$used")
      [ "$theirs" -lt 0 ] && continue
      if [ "$theirs" -gt "$mine" ]; then
        echo "${file#$host/}: includes $used/, a room above $room/"
        status=1
      fi
    done
  done
done
# Every source of the host stands in a room.
for file in "$host"/*.h "$host"/*.cpp; do
  [ -f "$file" ] && { echo "${file#$host/}: not in a room"; status=1; }
done
[ $status -eq 0 ] && echo "rooms: every include runs downward ($rooms)"
exit $status
