#!/usr/bin/env bash
# Runs the dataset and tunehub benchmark and prints every figure against its
# target. PostgreSQL, for the comparison, is installed if missing and run
# here only: a private cluster in a temporary folder, on loopback, removed
# at the end.
#
#   bench/dataset_bench.sh [BUILD_DIR] [--quick]   (default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
cmake --build "$build" --target dataset_bench -j 4 >/dev/null || echo "== could not rebuild dataset_bench; running the one built"

work=$(mktemp -d /tmp/dataset-bench-XXXXXX)
pgdata=""
cleanup() {
  if [ -n "$pgdata" ]; then
    (cd / && runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -m fast -w stop >/dev/null) ||
      echo "== could not stop the PostgreSQL of $pgdata" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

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
  port=$((54000 + RANDOM % 1000))
  (cd / && runuser -u postgres -- "$pgbin/initdb" -D "$pgdata" --auth=trust -E UTF8 \
    --locale=C.UTF-8 >/dev/null)
  (cd / && runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -l "$work/pg.log" -w \
    -o "-p $port -k $work -c listen_addresses=127.0.0.1" start >/dev/null)
  pgargs=(--pg "host=127.0.0.1 port=$port user=postgres dbname=postgres")
fi

"$build/bench/dataset_bench" --bin "$build/bin" --work "$work" "${pgargs[@]}" "$@"
