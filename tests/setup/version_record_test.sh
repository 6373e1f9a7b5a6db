#!/bin/sh
# The setup program's version record, as objcopy reads it out of the file.
set -eu
out=$(mktemp)
trap 'rm -f "$out"' EXIT
objcopy -O binary --only-section=.tunecfg.version "$1" "$out"
expected='FileVersion=1.0.0.0
ProductVersion=1.0.0.0
ProductName=VOD遥控器和客户端设置程序
Language=0804 Chinese (PRC)
CodePage=936'
actual=$(tr '\0' '\n' < "$out")
[ "$actual" = "$expected" ] || { printf 'version record:\n%s\n' "$actual" >&2; exit 1; }
