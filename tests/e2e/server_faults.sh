#!/usr/bin/env bash
# The catalogue server dies and comes back while a room runs; another room
# points at a server that accepts and never answers. Rooms show an error and
# go on, and no acknowledged service call is lost.
source "$(dirname "$0")/lib.sh"

start_x
make_catalogue
install_program
start_hub 127.0.0.66
write_settings 127.0.0.66 "Room 66"
start_client
calls() { sqlite3 "$work/catalogue.db" "select count(*) from servicecall where ClientName='Room 66'"; }
calls_at_least() { [ "$(calls)" -ge "$1" ]; }

# On a loaded machine the first key can come before the window takes
# input: the call key is pressed until one call is recorded, then twice
# more. A first press that was only slow makes one call more, so the
# counts below are taken from the table, not assumed.
for round in 1 2 3; do
  key F12
  wait_for 5 calls_at_least 1 && break
done
calls_at_least 1 || fail "the call key gave no service call"
first=$(calls)
key F12; key F12
wait_for 10 calls_at_least $((first + 2)) || fail "two more presses of the call key did not give two rows"

acknowledged=$(calls)
kill -KILL "$hub_pid"
wait "$hub_pid" 2>/dev/null || true
click 99 106; click 237 115                 # 男歌手 with the server gone
wait_drawn "$client_pid" "an error box with the server gone" "$box_title"
box=$window
shot error-with-the-server-gone
kill -0 "$client_pid" 2>/dev/null || fail "the room client ended when the server died"
key Return                                  # the error box's OK
box_closed() { ! xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null | grep -x "$box" >/dev/null; }
wait_for 10 box_closed || fail "the error box stayed after its OK"
start_hub 127.0.0.66
click 237 115
expect_request 'select * from singer where SEX="男"' 10
[ "$(calls)" -ge "$acknowledged" ] || fail "service calls were lost: $(calls) of $acknowledged after the restart"

# A server that takes the connection and never says a word.
hung=$work/hung
mkdir -p "$hung"
# A listening socket that never accepts: the kernel completes the handshake,
# nobody answers.
python3 - "$hung/ready" <<'PY' &
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.67", 211)); s.listen(64)
open(sys.argv[1], "w").close()
time.sleep(600)
PY
pids+=($!)
wait_for 10 test -e "$hung/ready" || fail "the silent server did not start"
cp -r "$program" "$work/program-hung"
program=$work/program-hung write_settings 127.0.0.67 "Room 67"
"$work/program-hung/Tunedesk.exe" 2>>"$logs/client-hung.log" &
hung_client=$!
pids+=($hung_client)
# The answer to its greeting never comes: once the bounded answer time has
# run out (5 s) it says that it could not reach the server, and keeps running.
wait_for 30 window_of "$hung_client" "$box_title" >/dev/null ||
  fail "the room client on the silent server showed no error"
wait_drawn "$hung_client" "the error box on the silent server" "$box_title"
kill -0 "$hung_client" 2>/dev/null || fail "the room client on the silent server ended"
shot silent-server
echo "server faults: passed"
