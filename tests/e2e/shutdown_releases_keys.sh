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
# card log; it is started when it has opened its datasets.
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
  sleep 1.5
}
calls_of() { sqlite3 "$work/catalogue.db" "select count(*) from servicecall where ClientName='Room $1'"; }

start_room A
start_room B
key F12                                   # Vinoserve
wait_for 10 bash -c "[ \"\$(sqlite3 '$work/catalogue.db' \"select count(*) from servicecall\")\" -ge 1 ]" ||
  fail "the service-call key did nothing"
sleep 1
[ "$(calls_of A)" = 1 ] && [ "$(calls_of B)" = 0 ] || fail "the key did not stay with the first copy (A $(calls_of A), B $(calls_of B))"

kill -TERM "$pid_A"
wait_for 10 bash -c "! kill -0 $pid_A 2>/dev/null" || fail "room A did not close"
grep -qx 'driver=close' "$logs/card-A.log" || fail "closing room A did not close its driver"

start_room C
key F12
wait_for 10 bash -c "[ \"\$(sqlite3 '$work/catalogue.db' \"select count(*) from servicecall where ClientName='Room C'\")\" = 1 ]" ||
  fail "the keys were not free for the next copy after room A closed"
echo "shutdown releases the keys: passed"
