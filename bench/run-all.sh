#!/usr/bin/env bash
# Runs every benchmark program found in the build's bin folder and prints one
# table of the figures they report (their FIGURE lines). Builds nothing.
#
#   bash bench/run-all.sh [DATA_FOLDER]
#
# DATA_FOLDER (default build/bench-data) keeps the generated data between
# runs; what is missing is made first:
#   ten.jep    the generator's default ten-year package (vendra-generate)
#   empty.fdb  an empty database (a copy of build/bin/database.fdb, else made
#              from db/schema.sql with isql-fb)
#   ten.fdb    empty.fdb with ten.jep imported (vendra-cli package import)
# Each run works on work.fdb, a fresh copy of ten.fdb, since some benchmarks
# add collections (BENCH-1500, BENCH-2000) or write corrections.
# Environment: BUILD (default <source>/build), BENCH_TIMEOUT seconds per
# program (default 1800), FIREBIRD_LOCK (default DATA_FOLDER/firebird-lock).
# Programs that need a display run under xvfb-run -a when no DISPLAY is set.
# Raw output goes to DATA_FOLDER/logs/.
set -u

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$source_dir/build}
bin=$build/bin
data=${1:-$build/bench-data}
limit=${BENCH_TIMEOUT:-1800}

fail() {
    echo "run-all: $*" >&2
    exit 1
}

for program in vendra-generate vendra-cli; do
    [ -x "$bin/$program" ] || fail "$bin/$program is missing: build it first"
done
mkdir -p "$data/logs" || fail "cannot make $data"

# The engine's lock files in a folder of the data's own: every database the
# benchmarks open lies in DATA_FOLDER or in their own temporary folders, and
# a stopped process elsewhere that holds the shared lock table (a debugger on
# a crashed test, say) cannot stall the run.
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$data/firebird-lock}
mkdir -p "$FIREBIRD_LOCK" || fail "cannot make $FIREBIRD_LOCK"

prepare_data() {
    if [ ! -s "$data/ten.jep" ]; then
        echo "Generating the ten-year package $data/ten.jep ..."
        "$bin/vendra-generate" "$data/ten.jep.part" && mv "$data/ten.jep.part" "$data/ten.jep" ||
            fail "vendra-generate failed"
    fi
    if [ ! -s "$data/empty.fdb" ]; then
        if [ -s "$bin/database.fdb" ] && [ ! -e "$bin/demo-data.stamp" ]; then
            cp "$bin/database.fdb" "$data/empty.fdb" || fail "cannot copy database.fdb"
        else
            echo "Making an empty database from db/schema.sql ..."
            cmake -DISQL="$(command -v isql-fb)" -DSCHEMA="$source_dir/db/schema.sql" \
                -DOUTPUT="$data/empty.fdb" -P "$source_dir/db/create_database.cmake" ||
                fail "cannot make the empty database"
        fi
    fi
    if [ ! -s "$data/ten.fdb" ]; then
        echo "Importing the package into $data/ten.fdb ..."
        cp "$data/empty.fdb" "$data/ten.fdb.part" &&
            "$bin/vendra-cli" --db "$data/ten.fdb.part" package import "$data/ten.jep" &&
            mv "$data/ten.fdb.part" "$data/ten.fdb" || fail "importing the package failed"
    fi
    cp "$data/ten.fdb" "$data/work.fdb" || fail "cannot copy ten.fdb"
    chmod u+w "$data/work.fdb"
}

# The benchmarks, in the order they run: program, whether it needs a
# display, and its arguments (DB: the work copy, JEP: the package, EMPTY: the
# empty database).
benchmarks=(
    "bench_startup|display|21"
    "bench_dialogs|display|DB 7"
    "bench_journal|-|DB 2020 1500"
    "bench_journal_window|display|DB BENCH-1500 UKHO 3"
    "bench_package|-|JEP --db EMPTY"
    "bench_importer_window|display|JEP EMPTY 3"
    "bench_correct_all|display|DB BENCH-1500 UKHO 1/2020 53/2020"
    "bench_print|display|"
)
# Helpers started by a benchmark, not benchmarks themselves.
helpers=" bench_bare_window "

run_one() {
    local name=$1 display=$2 arguments=$3
    local log="$data/logs/$name.log"
    local args=()
    for word in $arguments; do
        case $word in
        DB) args+=("$data/work.fdb") ;;
        JEP) args+=("$data/ten.jep") ;;
        EMPTY) args+=("$data/empty.fdb") ;;
        *) args+=("$word") ;;
        esac
    done
    local runner=(timeout "$limit")
    if [ "$display" = display ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        runner+=(xvfb-run -a)
    fi
    echo "== $name ${args[*]}"
    local started=$SECONDS
    (cd "$data" && "${runner[@]}" "$bin/$name" "${args[@]}") >"$log" 2>&1
    local rc=$?
    grep -v $'^FIGURE\t' "$log" | grep -v '^QStandardPaths' | sed 's/^/   /'
    grep $'^FIGURE\t' "$log" >>"$figures"
    echo "   (exit $rc, $((SECONDS - started)) s)"
    [ $rc -eq 0 ] || notes+=("$name ended with exit status $rc: see $log")
}

prepare_data
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
notes=()
known=" "
for entry in "${benchmarks[@]}"; do
    IFS='|' read -r name display arguments <<<"$entry"
    known+="$name "
    if [ -x "$bin/$name" ]; then
        run_one "$name" "$display" "$arguments"
    else
        notes+=("$name: not built, skipped")
    fi
done
# Benchmarks added since this list was written: given the work database.
for program in "$bin"/bench_*; do
    name=$(basename "$program")
    [ -x "$program" ] || continue
    case "$known$helpers" in *" $name "*) continue ;; esac
    notes+=("$name: not in run-all.sh's list, run with the work database as its argument")
    run_one "$name" display "DB"
done

echo
printf '%-44s %10s  %-34s %10s %7s %7s\n' "Figure" "Subject" "Reference" "Value" "Ratio" "Target"
while IFS=$'\t' read -r _ figure subject reference value ratio target; do
    verdict=""
    if [ "$target" != "-" ] && [ -n "$target" ]; then
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "NOT met" }')
    fi
    printf '%-44s %10s  %-34s %10s %7s %7s %s\n' "$figure" "$subject" "$reference" "$value" \
        "$ratio" "$target" "$verdict"
done <"$figures"
if [ ${#notes[@]} -gt 0 ]; then
    echo
    printf 'Note: %s\n' "${notes[@]}"
fi
