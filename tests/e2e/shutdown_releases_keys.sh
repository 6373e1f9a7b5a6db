#!/usr/bin/env bash
# Remote keys belong to the first room client that takes them; closing it
# releases them (the next copy gets them) and closes the card's driver.
source "$(dirname "$0")/lib.sh"

start_x
make_catalogue
install_program
start_hub 127.0.0.65
for room in A B C; do
  cp -r "$program" "$work/program-$room"
done

# start_room ROOM: one copy of the client from its own folder, with its own
# card log; it is started when it has opened its datasets. It takes the
# remote keys (or is refused them) before it opens them, and a grab is
# synced with the X server, so from then on the keys are where they will be.
start_room() {
  local folder=$work/program-$1
  program=$folder write_settings 127.0.0.65 "Room $1"
  REELDRV_SIM_LOG=$logs/card-$1.log "$folder/Tunedesk.exe" 2>>"$logs/client-$1.log" &
  eval "pid_$1=$!"
  pids+=($!)
  local opened
  opened=$(grep -c -F $'tempDataSetProvider\t(default)' "$logs/requests.log" 2>/dev/null || true)
  wait_for 20 bash -c "[ \$(grep -c -F \$'tempDataSetProvider\t(default)' '$logs/requests.log') -gt ${opened:-0} ]" ||
    fail "room $1 did not start"
}
# calls_of [ROOM]: the service calls of ROOM, or of all rooms.
calls_of() { sqlite3 "$work/catalogue.db" "select count(*) from servicecall${1:+ where ClientName='Room $1'}"; }
called() { [ "$(calls_of "${1:-}")" -ge 1 ]; }
# close_room ROOM: ends the copy as the system would and waits until it has.
# A remote key that reached the copy before the end is handled before it,
# and a service call is acknowledged within its key's handling: once the
# copy has gone, no call of its own can still come.
close_room() {
  local pid_var=pid_$1
  kill -TERM "${!pid_var}"
  wait_for 10 bash -c "! kill -0 ${!pid_var} 2>/dev/null" || fail "room $1 did not close"
}

start_room A
start_room B
key F12                                   # Vinoserve
wait_for 10 called || fail "the service-call key did nothing"
close_room A
[ "$(calls_of A)" = 1 ] || fail "the key did not stay with the first copy (A $(calls_of A), B $(calls_of B))"
grep -qx 'driver=close' "$logs/card-A.log" || fail "closing room A did not close its driver"

start_room C
key F12
wait_for 10 called C || fail "the keys were not free for the next copy after room A closed"
close_room C
close_room B
# Room B was refused the keys: neither press reached it, and each of the
# others made exactly one call.
[ "$(calls_of B)" = 0 ] && [ "$(calls_of C)" = 1 ] ||
  fail "a key went to the wrong copy (A $(calls_of A), B $(calls_of B), C $(calls_of C))"
echo "shutdown releases the keys: passed"
