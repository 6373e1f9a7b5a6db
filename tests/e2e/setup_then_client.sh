#!/usr/bin/env bash
# The installer's road: the setup program writes the server, the room and two
# remote keys; the room client then starts with exactly those.
source "$(dirname "$0")/lib.sh"

start_x
make_catalogue
install_program
start_hub 127.0.0.64
rm -f "$program/Tunecfg.ini"

"$program/Tunecfg.exe" 2>>"$logs/setup.log" &
setup_pid=$!
pids+=($setup_pid)
wait_drawn "$setup_pid" "the setup window"
at() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
retype() {  # retype X Y TEXT: replaces the text of the edit at X, Y
  at "$1" "$2"
  key End
  for _ in $(seq 20); do xdotool key BackSpace; done
  xdotool type --delay 30 "$3"
  sleep 0.3
}

retype 165 55 127.0.0.64      # IPEdit
retype 403 54 "Room 64"       # NameEdit
at 82 169; key F5             # Edit1, Play: F5 (116)
at 449 313; key F6            # Edit30, service call: F6 (117)
at 209 224; key KP_Down       # Edit11, Num2 (Num Lock is off: keypad 2 is VK_DOWN 40)
at 45 84                      # CheckBox1 off: no desktop shortcut needed
shot setup-filled
at 355 406                    # okButton
wait_for 10 bash -c "! kill -0 $setup_pid 2>/dev/null" || fail "the setup program did not end"

ini=$(tr -d '\r' < "$program/Tunecfg.ini")
for line in ServerIP=127.0.0.64 "RoomName=Room 64" Play=116 Num2=40 Vinoserve=117; do
  grep -qxF -- "$line" <<<"$ini" || fail "the settings file lacks $line"
done

start_client
expect_request $'tempDataSetProvider\t(default)'
key F6                        # the service call, through the remote key
calls() { [ "$(sqlite3 "$work/catalogue.db" "select count(*) from servicecall where ClientName='Room 64'")" = 1 ]; }
wait_for 10 calls || fail "the service call did not reach the catalogue with the room's name"

# Play through its remote key: queue a song, then F5 starts it at once.
clicks_until 'where SEX="男"' 99 106 237 115
click 368 129
expect_request 'where SINGER="'
click 535 92
key F5
expect_card '^cmd=1 ' 5
echo "setup then client: passed"
