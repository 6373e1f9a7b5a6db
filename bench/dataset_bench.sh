#!/usr/bin/env bash
# Runs the dataset and tunehub benchmark, unpinned and then with the
# benchmark, tunehub and PostgreSQL's server process on one CPU, and prints
# every figure against its target; then the text converter's own figures.
# PostgreSQL, for the comparison, is installed if missing and run here only:
# a private cluster in a temporary folder, its socket in that folder, on a
# loopback port found free by trying; all of it removed at the end.
#
#   bench/dataset_bench.sh [BUILD_DIR] [--quick]   (default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
cmake --build "$build" --target dataset_bench text_convert_bench -j 4 >/dev/null ||
  echo "== could not rebuild the benchmarks; running the ones built"

work=$(mktemp -d /tmp/dataset-bench-XXXXXX)
pgdata=""
cleanup() {
  if [ -n "$pgdata" ] && [ -f "$pgdata/postmaster.pid" ]; then
    (cd / && runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -m fast -w stop >/dev/null) ||
      echo "== could not stop the PostgreSQL of $pgdata" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A stop by a signal ends the script, and so runs the cleanup too.
trap "exit 1" INT TERM HUP

pgargs=()
if [ "${TUNEDESK_BENCH_NO_PG:-0}" != 1 ]; then
  if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    echo "== installing PostgreSQL for the comparison"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      postgresql libpq-dev >/dev/null
    cmake --build "$build" --target dataset_bench -j 4 >/dev/null
  fi
  pgbin=$(dirname "$(ls /usr/lib/postgresql/*/bin/initdb | sort -V | tail -1)")
  pgdata=$work/pg
  mkdir -p "$pgdata"
  chown postgres "$work" "$pgdata"
  (cd / && runuser -u postgres -- "$pgbin/initdb" -D "$pgdata" --auth=trust -E UTF8 \
    --locale=C.UTF-8 >/dev/null)
  # A port that something else holds makes the start fail: try another.
  port=""
  for attempt in 1 2 3 4 5 6 7 8; do
    try=$((20000 + RANDOM % 40000))
    if (cd / && runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -l "$work/pg.log" -w -t 30 \
      -o "-p $try -k $work -c listen_addresses=127.0.0.1" start >/dev/null 2>&1); then
      port=$try
      break
    fi
  done
  if [ -n "$port" ]; then
    pgargs=(--pg "host=127.0.0.1 port=$port user=postgres dbname=postgres")
  else
    echo "== PostgreSQL did not start (see below); the comparison is left out"
    tail -5 "$work/pg.log" || true
  fi
fi

"$build/bench/dataset_bench" --bin "$build/bin" --work "$work" "${pgargs[@]}" "$@"
# The same on one CPU: the last one this process may use.
cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')
"$build/bench/dataset_bench" --bin "$build/bin" --work "$work" "${pgargs[@]}" --pin "$cpu" \
  --no-growth "$@"
"$build/bench/text_convert_bench" "$@"
