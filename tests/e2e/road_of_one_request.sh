#!/usr/bin/env bash
# A guest's road from the main menu to a song that plays and ends: male
# singers, the first photo, a song line, the start on the timer, the end.
source "$(dirname "$0")/lib.sh"

start_x
make_catalogue
install_program
start_hub 127.0.0.61
write_settings 127.0.0.61 "Room 61"
start_client

expect_request $'songDataSetProvider\t(default)'
# 歌手选歌, then 男歌手
clicks_until $'singerDataSetProvider\tselect * from singer where SEX="男"\t' 99 106 237 115
shot male-singers
click 368 129                                 # the first photo
expect_request $'songDataSetProvider\tselect SINGID,SINGNAME,SINGER from vodinfo where SINGER="'
first_singer=$(sqlite3 "$work/catalogue.db" "select SINGNAME from singer where SEX='男' order by rowid limit 1")
expect_request "where SINGER=\"${first_singer//\"/\"\"}\""
shot songs-of-the-first-singer

click 535 92                                  # the first song line: queued
# Nothing plays, so the timer starts the entry within a second or so.
expect_request $'select PATH1 from vodinfo where SINGID=' 5
code=$(grep -o 'where SINGID=[0-9]*' "$logs/requests.log" | tail -n 1 | cut -d= -f2)
[[ $code =~ ^[0-9]{5}$ ]] || fail "the song's code was not five digits: $code"
path=$(sqlite3 "$work/catalogue.db" "select PATH1 from vodinfo where SINGID=$code")
expect_card "^cmd=1 .* file=.*/$(basename "$path")\$"
shot now-playing

# The start is the card's fixed sequence: open, length, stream kind, play,
# and the seek that ends it.
start=$(grep -n -m1 '^cmd=1 ' "$REELDRV_SIM_LOG" | cut -d: -f1)
sequence=$(tail -n +"$start" "$REELDRV_SIM_LOG" | head -n 5 | awk '{print $1, $3}' | tr '\n' ' ')
expected="cmd=1 word=0x0001 cmd=10 word=0x0213 cmd=10 word=0x0602 cmd=3 word=0x0300 cmd=6 word=0x0202 "
[ "$sequence" = "$expected" ] || fail "song start sent: $sequence"

# The song lasts three seconds; after its end the card is only polled.
# grep reads to the end: one that stopped at the match could leave tail
# writing into a closed pipe, which pipefail counts as a failure.
after_start() { tail -n +"$((start + 5))" "$REELDRV_SIM_LOG" | grep 'word=0x0206 .*result=0$' >/dev/null; }
wait_for 12 after_start || fail "the card never reported the end of the song"
opens=$(grep -c '^cmd=1 ' "$REELDRV_SIM_LOG")
[ "$opens" -eq 1 ] || fail "the card opened $opens songs, not one"
shot list-empty-after-the-song
echo "road of one request: passed"
