#!/usr/bin/env bash
# Times the journal (bench_journal) on a database served by a Firebird 3 server
# of its own, started on a free loopback port with its own configuration and
# security database, beside the same database opened through the embedded
# engine; prints both runs' FIGURE lines and, per figure, the server's seconds
# over the embedded ones. The server is stopped by its process id at the end.
#   bash bench/server-journal.sh [DATABASE] [YEAR] [CHARTS] [RUNS]
# DATABASE (default build/bench-data/ten.fdb) is copied twice, never written.
set -euo pipefail
cd "$(dirname "$0")/.."
database=${1:-build/bench-data/ten.fdb}
year=${2:-2020}
charts=${3:-1500}
runs=${4:-5}
bin=${BUILD:-build}/bin
engine=/usr/lib/x86_64-linux-gnu/firebird/3.0
password=bench$RANDOM

root=$(mktemp -d /tmp/vendra-server-bench-XXXXXX)
pid=""
# The server is asked to stop and, when it has not within five seconds, killed.
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap stop EXIT
mkdir -p "$root/data" "$root/lock" "$root/tmp"
for item in plugins intl UDF lib firebird.msg plugins.conf; do
    ln -s "$engine/$item" "$root/$item"
done
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
ServerMode = Super
DatabaseAccess = Restrict $root/data
CONF
export FIREBIRD=$root FIREBIRD_LOCK=$root/lock FIREBIRD_TMP=$root/tmp
# The server's own security database: an empty one, where the Srp user
# manager makes its table with the first user.
printf "CREATE DATABASE '%s';\nCREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "$root/security3.fdb" "$password" | isql-fb -q -b -user SYSDBA
/usr/sbin/firebird &
pid=$!
unset FIREBIRD FIREBIRD_TMP
# The embedded run keeps its lock files apart from other programs' as well.
export FIREBIRD_LOCK=$root/client-lock
mkdir -p "$FIREBIRD_LOCK"
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

cp "$database" "$root/data/embedded.fdb"
cp "$database" "$root/data/server.fdb"
echo "== embedded: $root/data/embedded.fdb"
"$bin/bench_journal" "$root/data/embedded.fdb" "$year" "$charts" "$runs" | tee "$root/embedded.txt"
echo "== server: 127.0.0.1/$port:$root/data/server.fdb"
ISC_USER=SYSDBA ISC_PASSWORD=$password \
    "$bin/bench_journal" "127.0.0.1/$port:$root/data/server.fdb" "$year" "$charts" "$runs" |
    tee "$root/server.txt"

echo "== server over embedded, per figure (seconds)"
awk -F'\t' '$1 == "FIGURE" && FNR == NR { embedded[$2] = $3; next }
    $1 == "FIGURE" && ($2 in embedded) && embedded[$2] > 0 {
        printf "%s\tembedded %s\tserver %s\tratio %.2f\n", $2, embedded[$2], $3, $3 / embedded[$2]
    }' "$root/embedded.txt" "$root/server.txt"
