#!/usr/bin/env bash
# Benchmarks with the large demo data (kept in var/bench; generated on first use, a few minutes).
#   scripts/bench.sh --history [RUNS]: the stock reports against the length of the history, on
#   a set of one year (var/bench1) and one of five years (var/bench5) of centre 777's movements
#   at the large set's volume a year (made on first use: about 10 and 45 minutes), RUNS runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
if [ "${1:-}" = "--history" ]; then
    "$root/scripts/build.sh" "$root/build" Release bench_reports prijem_gendemo
    for n in 1 5; do
        data="$root/var/bench$n"
        if [ "$(cat "$data/roky" 2>/dev/null)" != "$n" ]; then
            echo "Zakládám databázi s historií $n let..."
            "$root/scripts/db.sh" stop "$data"
            # loaded with a larger buffer pool, measured with the usual one
            PRIJEM_DB_OPTIONS="--innodb-buffer-pool-size=3G" "$root/scripts/db.sh" start "$data" >/dev/null
            start=$(date +%s)
            "$root/scripts/loaddb.sh" "$data" "$root/build/bin/prijem_gendemo" --demo --years "$n"
            echo "$n" >"$data/roky"
            echo "Databáze s historií $n let založena za $(($(date +%s) - start)) s."
            "$root/scripts/db.sh" stop "$data"
        fi
    done
    PRIJEM_BENCH1_PORT=$("$root/scripts/db.sh" start "$root/var/bench1")
    PRIJEM_BENCH5_PORT=$("$root/scripts/db.sh" start "$root/var/bench5")
    export PRIJEM_BENCH1_PORT PRIJEM_BENCH5_PORT
    [ -z "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=offscreen
    rc=0
    "$root/build/bin/bench_reports" --history "${2:-3}" || rc=$?
    "$root/scripts/db.sh" stop "$root/var/bench1"
    "$root/scripts/db.sh" stop "$root/var/bench5"
    exit $rc
fi
"$root/scripts/build.sh" "$root/build" Release bench_journal bench_report bench_editor bench_history bench_masterdata bench_catalogue bench_reports bench_isdoc bench_export bench_stocklog bench_writers prijem_gendemo
data="$root/var/bench"
port=$("$root/scripts/db.sh" start "$data")
# the data set of an older version lacks the 10,000 customer cards or the till sales of the
# stock reports (about 2,000,000 cost lines in centre 777): made afresh as well
if ! "$root/scripts/db.sh" client "$data" -e "select 1 from prodej.prijem where stredisko='777' limit 99999,1" 2>/dev/null | grep -q 1 ||
    ! "$root/scripts/db.sh" client "$data" -e "select 1 from prodej.zakarty limit 9999,1" 2>/dev/null | grep -q 1 ||
    ! "$root/scripts/db.sh" client "$data" -e "select 1 from prodej.uctenkynakl where stredisko='777' limit 1499999,1" 2>/dev/null | grep -q 1; then
    echo "Zakládám velkou databázi (100 000 příjemek)..."
    "$root/scripts/loaddb.sh" "$data" "$root/build/bin/prijem_gendemo" --demo --large
fi
export PRIJEM_BENCH_PORT=$port
[ -z "${DISPLAY:-}" ] && export QT_QPA_PLATFORM=offscreen
"$root/build/bin/bench_journal"
"$root/build/bin/bench_report"
"$root/build/bin/bench_editor"
"$root/build/bin/bench_history"
"$root/build/bin/bench_masterdata"
"$root/build/bin/bench_catalogue"
"$root/build/bin/bench_export"
"$root/build/bin/bench_stocklog"
"$root/build/bin/bench_writers"
"$root/build/bin/bench_reports"
"$root/build/bin/bench_isdoc"
