#!/usr/bin/env bash
# scripts/db.sh stop returns once the server's process has ended, however long it takes to shut
# down, and fails with a message when it does not end within the limit. A stand-in process
# plays the server (its pid in the folder's pid file).
set -u
root=${1:?usage: tst_dbstop.sh PROJECT_DIR}
dir=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$dir/run"

# starts the stand-in with this TERM handler; returns once the handler is in place
standin() {
    rm -f "$dir/ready"
    bash -c "trap '$1' TERM; touch '$dir/ready'; while :; do sleep 0.05; done" &
    pid=$!
    echo "$pid" >"$dir/run/mysqld.pid"
    for _ in $(seq 1 200); do [ -e "$dir/ready" ] && return 0; sleep 0.05; done
    fail "the stand-in did not start"
}
ended() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = "Z" ]
}

# 1. a server that takes its time to shut down: stop waits for it
standin 'sleep 2; exit 0'
"$root/scripts/db.sh" stop "$dir" || fail "stop failed for a server that ends"
ended "$pid" || fail "stop returned while the server was still running"
wait "$pid" 2>/dev/null
pid=""
echo "PASS: stop waits until the server has ended"

# 2. a server that does not end: stop fails and says so
standin ''
out=$(PRIJEM_DB_STOP_LIMIT=1 "$root/scripts/db.sh" stop "$dir" 2>&1) && fail "stop reported success: $out"
case "$out" in
*"se do 1 s neukončil"*) ;;
*) fail "no message: $out" ;;
esac
ended "$pid" && fail "the stand-in ended by itself"
echo "PASS: stop fails when the server does not end"
