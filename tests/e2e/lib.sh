# Helpers for the end-to-end tests: the real programs in a program folder of
# their own, under a virtual X server, against a real catalogue server on a
# loopback address of their own, with the simulated decoder card. Sourced by
# each test script; the ctest entry passes the source and build folders.
set -euo pipefail
E2E_SOURCE=${E2E_SOURCE:?E2E_SOURCE must name the source folder}
E2E_BUILD=${E2E_BUILD:?E2E_BUILD must name the build folder}
BIN=$E2E_BUILD/bin

work=$(mktemp -d /tmp/tunedesk-e2e.XXXXXX)
program=$work/program
logs=$work/logs
mkdir -p "$logs"
export TUNEDESK_REGISTRY=$work/registry
export TUNEDESK_SHARES=$work/shares
export TUNEDESK_SHARE_CREDENTIALS=$work/share-credentials
export TUNEDESK_DESKTOP=$work/Desktop
export TUNEDESK_HOSTNAME_FILE=$work/hostname
export TUNEDESK_BACKEND=sdl
export REELDRV_SIM_LOG=$logs/card.log
export REELDRV_VIDEO=none REELDRV_AUDIO=none

pids=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ $status -ne 0 ]; then
    echo "--- test failed; what it left is in $work"
    for f in "$logs"/*.log; do [ -f "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }; done
  elif [ -z "${E2E_KEEP:-}" ]; then
    rm -rf "$work"
  fi
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# An X client that connects to a loaded X server now and then never returns
# (seen on busy machines): each xdotool and import gets a bounded time and,
# when it runs out, one more try; a real failure (no window found) is
# returned as it is. Exported, so that `bash -c` steps get the same.
XDOTOOL_BIN=$(type -P xdotool || echo xdotool)
IMPORT_BIN=$(type -P import || echo import)
export XDOTOOL_BIN IMPORT_BIN
bounded_x() {
  local try status
  for try in 1 2; do
    timeout 20 "$@" && return 0
    status=$?
    [ $status -eq 124 ] || return $status
    echo "X client did not return: $*" >&2
  done
  return 124
}
xdotool() { bounded_x "$XDOTOOL_BIN" "$@"; }
import() { bounded_x "$IMPORT_BIN" "$@"; }
export -f bounded_x xdotool import

# wait_for SECONDS COMMAND...: runs the command until it succeeds.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

# start_x: a virtual 800x600 X server; the server picks a free display
# number itself, so tests running side by side never share one.
start_x() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$logs/xvfb.log" &
  pids+=($!)
  wait_for 10 test -s "$work/display" || fail "no X server could be started"
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "the X server $DISPLAY does not answer"
}

# make_catalogue: the demo catalogue over the playable test media (songs of
# three seconds).
make_catalogue() {
  "$E2E_SOURCE/scripts/make-media" "$work/media" >/dev/null
  mkdir -p "$work/songs"
  cp "$work/media"/tones-lr.mpg* "$work/media"/three-tracks.mpg* "$work/songs"/
  "$BIN/tunehub" --make-demo "$work/catalogue.db" --songs 300 --videos "$work/songs" \
    --photos "$BIN/Photo/demo/singers.txt" >/dev/null
}

# start_hub ADDRESS: the catalogue server on ADDRESS:211 with its request log.
start_hub() {
  hub_address=$1
  "$BIN/tunehub" --database "$work/catalogue.db" --address "$hub_address" --port 211 \
    --log "$logs/requests.log" 2>>"$logs/tunehub.log" &
  hub_pid=$!
  pids+=($hub_pid)
  wait_for 10 bash -c "exec 3<>/dev/tcp/$hub_address/211" 2>/dev/null || fail "tunehub did not start"
}

# install_program: the program folder with the simulated card as "reeldrv".
install_program() {
  "$E2E_SOURCE/scripts/install" --build "$E2E_BUILD" --driver sim "$program" >/dev/null
}

# write_settings SERVER_IP ROOM: a settings file as the setup program writes
# it, with the remote's keys on F1-F12, the keypad and the arrows.
write_settings() {
  {
    printf '[TunedeskSet]\r\nServerName=%s\r\nServerIP=%s\r\nRoomName=%s\r\nAutoRun=0\r\n' "$1" "$1" "$2"
    printf '[KeyMap]\r\n'
    printf 'Play=112\r\nPause=113\r\nNextSong=114\r\nFast=115\r\nFastBack=116\r\nChannel=117\r\n'
    printf 'Volup=118\r\nVoldown=119\r\n'
    for d in 0 1 2 3 4 5 6 7 8 9; do printf 'Num%d=%d\r\n' $d $((96 + d)); done
    printf 'Selected=120\r\npriority=121\r\ndelete=46\r\nPageup=33\r\nPagedown=34\r\nAffirm=13\r\n'
    printf 'Return=27\r\nUp=38\r\nDown=40\r\nLeft=37\r\nRight=39\r\nVinoserve=123\r\n'
  } > "$program/Tunecfg.ini"
}

# window_of PID [NAME]: the id of a visible window of the program PID (with
# the title NAME, a regular expression, if given); fails while there is none.
window_of() {
  local found
  found=$(xdotool search --all --onlyvisible --pid "$1" --name "${2:-.}" 2>/dev/null) || return 1
  found=${found%%$'\n'*}
  [ -n "$found" ] && echo "$found"
}

# drawn WINDOW: the window shows a frame. A freshly mapped window is all one
# colour, its background, until the program presents its first frame into
# it; a form's frame is painted whole before it is presented, and presented
# by the message loop that then takes the window's input.
drawn() {
  local colours
  colours=$(import -window "$1" -format %k info:- 2>/dev/null) || return 1
  [ "${colours:-0}" -gt 1 ]
}

# wait_drawn PID WHAT [NAME]: waits until the program PID shows a drawn
# window (titled NAME, if given) and leaves its id in $window.
wait_drawn() {
  local pid=$1 what=$2 name=${3:-.}
  wait_for 20 window_of "$pid" "$name" >/dev/null && window=$(window_of "$pid" "$name") ||
    fail "$what did not appear"
  wait_for 20 drawn "$window" || fail "$what was never drawn"
}

# A program's message boxes are titled with its name.
box_title='^Tunedesk$'

# start_client: the room client; waits until it has opened its four
# datasets, which it does once it is shown, and its main menu is drawn.
start_client() {
  "$program/Tunedesk.exe" 2>>"$logs/client.log" &
  client_pid=$!
  pids+=($client_pid)
  wait_for 20 grep -q -F $'tempDataSetProvider\t(default)' "$logs/requests.log" 2>/dev/null ||
    fail "the room client did not open its datasets"
  wait_drawn "$client_pid" "the room client's main menu"
}

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }

# clicks_until PATTERN X Y [X Y ...]: clicks the points in turn until the
# request log has a line with PATTERN. On a loaded machine the first clicks
# can come before the window takes input; three rounds at most.
clicks_until() {
  local pattern=$1; shift
  local round
  for round in 1 2 3; do
    local points=("$@")
    while [ ${#points[@]} -ge 2 ]; do
      click "${points[0]}" "${points[1]}"
      points=("${points[@]:2}")
    done
    wait_for 4 grep -q -F -- "$pattern" "$logs/requests.log" 2>/dev/null && return 0
  done
  fail "tunehub was never asked: $pattern"
}
key() { xdotool key "$@"; sleep 0.3; }
shot() { import -window root "$logs/$1.png"; }

# expect_request PATTERN [SECONDS]: the request log gets a line matching PATTERN.
expect_request() {
  wait_for "${2:-10}" grep -q -F -- "$1" "$logs/requests.log" 2>/dev/null ||
    fail "tunehub was never asked: $1"
}
# expect_card PATTERN [SECONDS]: the card's command log gets a matching line.
expect_card() {
  wait_for "${2:-10}" grep -q -E -- "$1" "$REELDRV_SIM_LOG" 2>/dev/null ||
    fail "the card was never sent: $1"
}
