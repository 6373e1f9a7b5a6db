#!/usr/bin/env bash
# The remote control end to end: the room client on a virtual X server, its
# remote keys pressed as real X11 key events. They reach the client as hot
# keys and find a song by its code, queue it and play it; the catalogue
# server's request log and the simulated card's command log show it.
source "$E2E_SOURCE/tests/e2e/lib.sh"

start_x
make_catalogue
address=127.0.$((RANDOM % 200 + 20)).$((RANDOM % 200 + 20))
start_hub "$address"
install_program
write_settings "$address" "Room 8"
start_client

# Left focuses the first menu button; three times down reaches 拼音编码,
# and Affirm, with no letter pad open, presses Enter on it.
key Left
key Down Down Down
key Return
# Right focuses 拼音 (the letter pad), down moves on to 编码 (the number
# pad), and Enter opens it.
key Right
key Down
key Return
# The code of the demo catalogue's first song; the fifth digit searches.
key KP_1 KP_0 KP_0 KP_0 KP_1
expect_request "where SINGID=10001"
# Num1 queues the song's line, Play starts it at once.
key KP_1
key F1
expect_request "select PATH1 from vodinfo where SINGID=10001 "
expect_card "^cmd=1 stream=0 word=0x0001 .* file=.+"
expect_card "^cmd=3 stream=[0-9]+ word=0x0300 "
shot played
echo "PASS"
