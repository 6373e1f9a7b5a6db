#!/usr/bin/env bash
# The setup program on a real window under a virtual X server, worked with
# xdotool as an installer would: keys in the key boxes, a check box, OK or
# Cancel, or clicks on the form while its error box is up, which it must not
# take. Usage: on_screen_test.sh ok|cancel|under-box (E2E_SOURCE, E2E_BUILD set).
source "$E2E_SOURCE/tests/e2e/lib.sh"
mode=${1:?ok, cancel or under-box}
run='Software\Microsoft\Windows\CurrentVersion\Run'

mkdir -p "$program" "$TUNEDESK_DESKTOP"
cp "$BIN/Tunecfg.exe" "$program/"
echo before > "$TUNEDESK_HOSTNAME_FILE"
"$BIN/regtool" set HKLM "$run" Other /usr/bin/other

# The X server picks a free display number itself and tells it once it is
# ready, so that tests running side by side never share one.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$logs/xvfb.log" &
pids+=($!)
wait_for 10 grep -q . "$work/display" || fail "no X server could be started"
export DISPLAY=":$(head -n 1 "$work/display")"

"$program/Tunecfg.exe" 2>>"$logs/setup.log" &
setup_pid=$!
pids+=($setup_pid)
wait_drawn "$setup_pid" "the setup window"
[ "$(xdotool getwindowname "$window")" = "VOD遥控器和客户端设置程序" ] || fail "wrong window title"
# A point of the window's client area.
at() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }

# The focus starts in the first key box. Escape and Enter are captured like
# any other key and neither closes the window nor clicks a button.
key Escape
key Tab
key Return
key Tab
key F1
key Tab
key shift+a
shot keys

# ended SECONDS: the program has exited with code 0.
ended() {
  wait_for "$1" bash -c "! kill -0 $setup_pid 2>/dev/null" || fail "the setup program did not end"
  wait "$setup_pid" || fail "the setup program's exit code was $?"
}

case $mode in
  ok)
    at 273 83  # CheckBox2: start the room client with the system
    at 355 406  # okButton
    ended 10
    ini=$(tr -d '\r' < "$program/Tunecfg.ini")
    for line in '[TunedeskSet]' ServerIP=127.0.0.1 ServerName=o-vra RoomName=Room1 AutoRun=1 \
        '[KeyMap]' Play=27 Pause=13 NextSong=112 Fast=65 FastBack=0 Vinoserve=0; do
      grep -qxF -- "$line" <<<"$ini" || fail "settings file lacks $line"
    done
    [ "$(grep -c = <<<"$ini")" = 34 ] || fail "settings file does not hold 34 values"
    [ "$("$BIN/regtool" get HKLM "$run" Tunedesk)" = "$program/Tunedesk.exe" ] || fail "no autostart value"
    [ "$("$BIN/regtool" get HKLM "$run" Other)" = /usr/bin/other ] || fail "another autostart value changed"
    link="$TUNEDESK_DESKTOP/澄舟VOD视频点播系统.lnk"
    [ -f "$link" ] || fail "no desktop shortcut"
    # Read whole: lnkinfo writes line by line, and with pipefail a grep -q
    # that stops at the match would fail it on the lines after.
    shortcut=$(lnkinfo "$link") || fail "lnkinfo could not read the shortcut"
    grep -qF "$program/Tunedesk.exe" <<<"$shortcut" || fail "the shortcut does not point at the room client"
    [ "$(cat "$TUNEDESK_HOSTNAME_FILE")" = Room1 ] || fail "computer name not set"
    ;;
  under-box)
    # Without rights on the Run key, OK with autostart fails with the
    # registry error box and the form stays open.
    chmod 444 "$TUNEDESK_REGISTRY/HKEY_LOCAL_MACHINE.reg"
    at 273 83   # CheckBox2
    at 355 406  # okButton
    wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --name . | wc -l) -ge 2 ]" || fail "no error box"
    shot error-box
    # Under the box the form takes no click: neither unticking autostart
    # and OK again (which would save), nor Cancel.
    at 273 83
    at 355 406
    at 443 405
    key Return  # the box's OK
    wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --name . | wc -l) -le 1 ]" || fail "the box stayed"
    kill -0 "$setup_pid" 2>/dev/null || fail "a click under the box ended the program"
    shot after-the-box
    at 443 405  # CancelButton, now taken
    ended 10
    [ ! -s "$program/Tunecfg.ini" ] || fail "a click under the box saved the settings file"
    [ "$(cat "$TUNEDESK_HOSTNAME_FILE")" = before ] || fail "a click under the box set the computer name"
    ;;
  cancel)
    at 443 405  # CancelButton
    ended 10
    [ ! -s "$program/Tunecfg.ini" ] || fail "cancel wrote the settings file"
    [ -z "$(ls -A "$TUNEDESK_DESKTOP")" ] || fail "cancel made a shortcut"
    if "$BIN/regtool" get HKLM "$run" Tunedesk >/dev/null 2>&1; then fail "cancel set autostart"; fi
    [ "$(cat "$TUNEDESK_HOSTNAME_FILE")" = before ] || fail "cancel set the computer name"
    ;;
esac
echo "setup program on screen ($mode): ok"
