#!/usr/bin/env bash
# Three MariaDB Galera nodes on loopback for the tests: own data folders, never the system
# service. Each node lives in DIR/node1 … DIR/node3 with its port in DIR/nodeN/port, so that
# scripts/db.sh client DIR/nodeN and scripts/loaddb.sh DIR/node1 … work on it.
#   scripts/galera.sh start DIR   start the cluster (the first time: create it), print the three ports
#   scripts/galera.sh stop DIR    stop every node
#   scripts/galera.sh stop-node DIR N / start-node DIR N   one node (N = 1, 2 or 3)
#
# The nodes join without a state transfer: the second and third start from a copy of the first
# node's data taken while the cluster was down, so they hold the same state and only receive
# what was written since (incremental transfer from the cache of a running node).
set -euo pipefail

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || {
    echo "použití: $0 start|stop|start-node|stop-node DIR [N]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
provider=/usr/lib/galera/libgalera_smm.so
[ -f "$provider" ] || { echo "Chybí knihovna Galera ($provider), nainstalujte balíček galera-4." >&2; exit 1; }

node_dir() { echo "$dir/node$1"; }
sock() {
    local s; s="$(node_dir "$1")/run/mysqld.sock"
    [ ${#s} -gt 100 ] && s="/tmp/prijem-$(echo "$dir/$1" | md5sum | cut -c1-12).sock"
    echo "$s"
}
pidfile() { echo "$(node_dir "$1")/run/mysqld.pid"; }
running() {
    local pf; pf=$(pidfile "$1")
    [ -f "$pf" ] || return 1
    local pid; pid=$(cat "$pf" 2>/dev/null) || return 1
    [ -r "/proc/$pid/stat" ] || return 1
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != "Z" ]
}
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Ports: SQL, group communication and incremental transfer of each node, chosen once, below
# the range the system hands out to outgoing connections: a port free when chosen but inside
# it can be taken by a connection of the first node (or of anything else) before the second
# node binds it.
ports_file="$dir/ports"
if [ ! -f "$ports_file" ]; then
    read -r ephemeral_low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || ephemeral_low=32768
    span=$((ephemeral_low - 40 - 10000))
    [ "$span" -lt 1000 ] && span=20000 # an unusual range: anywhere, as before
    for _ in $(seq 1 50); do
        base=$((10000 + RANDOM % span))
        ok=1
        for off in 0 1 2 10 11 12 20 21 22 30 31 32; do port_free $((base + off)) || { ok=0; break; }; done
        [ "$ok" = 1 ] && break
    done
    echo "$base" >"$ports_file"
fi
base=$(cat "$ports_file")
sql_port() { echo $((base + $1 - 1)); }
gcomm_port() { echo $((base + 10 + $1 - 1)); }
ist_port() { echo $((base + 20 + $1 - 1)); }
sst_port() { echo $((base + 30 + $1 - 1)); }
cluster="gcomm://127.0.0.1:$(gcomm_port 1),127.0.0.1:$(gcomm_port 2),127.0.0.1:$(gcomm_port 3)"

# The nodes run as the mysql user: the rsync daemon of a transfer cannot write a data folder
# that belongs to root.
user_opt=()
if [ "$(id -u)" = 0 ]; then
    id mysql >/dev/null 2>&1 || { echo "Chybí uživatel mysql (balíček mariadb-server)." >&2; exit 1; }
    user_opt=(--user=mysql)
    chown mysql:mysql "$dir"
fi
own() { [ "$(id -u)" = 0 ] && chown -R mysql:mysql "$@"; return 0; }

# start_node N [extra options]: waits until the node is synced
start_node() {
    local n=$1; shift
    local d; d=$(node_dir "$n")
    running "$n" && return 0
    mkdir -p "$d/run" "$d/tmp"
    own "$d"
    # the node's position is kept in its tables: read it, so that it joins without a transfer
    local position=()
    mariadbd --no-defaults "${user_opt[@]}" --datadir="$d/data" --tmpdir="$d/tmp" \
        --socket="$(sock "$n")" --pid-file="$(pidfile "$n")" --skip-networking \
        --innodb-buffer-pool-size=128M --innodb-log-file-size=48M --binlog-format=ROW \
        --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-address="$cluster" --wsrep-recover \
        --log-error="$d/recover.log" \
        >/dev/null 2>&1 || true
    local recovered
    recovered=$(sed -n 's/.*WSREP: Recovered position: *\([0-9a-f-]*:-\?[0-9]*\).*/\1/p' "$d/recover.log" 2>/dev/null | tail -1)
    [ -n "$recovered" ] && position=(--wsrep-start-position="$recovered")
    : >"$d/error.log"
    own "$d/error.log"
    mariadbd --no-defaults "${user_opt[@]}" --datadir="$d/data" --tmpdir="$d/tmp" \
        --socket="$(sock "$n")" --pid-file="$(pidfile "$n")" --port="$(sql_port "$n")" \
        --bind-address=127.0.0.1 --skip-name-resolve --skip-log-bin \
        --innodb-buffer-pool-size=128M --innodb-log-file-size=48M \
        --character-set-server=cp1250 --collation-server=cp1250_general_ci --max-allowed-packet=64M \
        --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
        --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name=prijem-test \
        --wsrep-cluster-address="$cluster" --wsrep-node-name="node$n" \
        --wsrep-node-address="127.0.0.1:$(gcomm_port "$n")" \
        --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$(gcomm_port "$n");ist.recv_addr=127.0.0.1:$(ist_port "$n");gcache.size=64M" \
        --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$(sst_port "$n")" \
        --log-error="$d/error.log" "${position[@]}" "$@" >/dev/null 2>&1 &
    for _ in $(seq 1 600); do
        if grep -qE "Synchronized with group, ready for connections|ready for connections" "$d/error.log" 2>/dev/null &&
            mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$(sql_port "$n")" -u root -N \
                -e "show status like 'wsrep_local_state_comment'" 2>/dev/null | grep -q Synced; then
            echo "$(sql_port "$n")" >"$d/port"
            return 0
        fi
        if ! running "$n" && grep -qE "Aborting|ERROR" "$d/error.log" 2>/dev/null; then
            echo "Uzel $n se nespustil:" >&2; tail -20 "$d/error.log" >&2; return 1
        fi
        sleep 0.1
    done
    echo "Uzel $n se do minuty nesynchronizoval:" >&2; tail -20 "$d/error.log" >&2
    return 1
}

stop_node() {
    local n=$1
    running "$n" || return 0
    local pid; pid=$(cat "$(pidfile "$n")")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 600); do running "$n" || return 0; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
}

case "$cmd" in
start)
    if [ ! -d "$(node_dir 1)/data/mysql" ]; then
        # a new cluster: the first node's data, made once, copied to the other two while it is down
        rm -rf "$(node_dir 1)" "$(node_dir 2)" "$(node_dir 3)"
        mkdir -p "$(node_dir 1)"
        own "$(node_dir 1)"
        mariadb-install-db --no-defaults --datadir="$(node_dir 1)/data" "${user_opt[@]}" \
            --auth-root-authentication-method=normal --skip-test-db >"$(node_dir 1)/install.log" 2>&1 ||
            { cat "$(node_dir 1)/install.log" >&2; exit 1; }
        start_node 1 --wsrep-new-cluster
        stop_node 1
        for n in 2 3; do
            mkdir -p "$(node_dir "$n")"
            cp -a "$(node_dir 1)/data" "$(node_dir "$n")/data"
            own "$(node_dir "$n")"
        done
    fi
    if ! running 1 && ! running 2 && ! running 3; then
        # the whole cluster was down: the node that stopped last starts it again
        first=1
        for n in 1 2 3; do
            if grep -q "safe_to_bootstrap: 1" "$(node_dir "$n")/data/grastate.dat" 2>/dev/null; then first=$n; break; fi
        done
        sed -i 's/safe_to_bootstrap: 0/safe_to_bootstrap: 1/' "$(node_dir "$first")/data/grastate.dat"
        start_node "$first" --wsrep-new-cluster
    fi
    for n in 1 2 3; do start_node "$n"; done
    echo "$(sql_port 1) $(sql_port 2) $(sql_port 3)"
    ;;
stop)
    # the last node to stop can start the cluster again
    for n in 3 2 1; do stop_node "$n"; done
    ;;
stop-node) stop_node "${3:?číslo uzlu}" ;;
start-node) start_node "${3:?číslo uzlu}" ;;
*) echo "použití: $0 start|stop|start-node|stop-node DIR [N]" >&2; exit 2 ;;
esac
