#!/usr/bin/env bash
# Prints the include arrows between the folders of src/ ("from -> to  count")
# and checks the floors: a folder includes only its own floor or floors below
# it, and no two folders include each other, directly or around a circle.
#   base < platform < diag < db, collection, exchange, journal, catalogue
#        < widgets, the subsystems' ui/ < app, cli
# Exits 1 and names the offending arrows when a rule is broken.
set -euo pipefail
cd "$(dirname "$0")/../src"

folder_of() { # src-relative file path -> folder unit
    local dir=${1%/*}
    case $dir in
    platform/* | widgets/*) echo "$dir" ;;
    */ui) echo "$dir" ;;
    *) echo "${dir%%/*}" ;;
    esac
}

floor_of() {
    case $1 in
    base) echo 0 ;;
    platform/*) echo 1 ;;
    diag) echo 2 ;;
    db | collection | exchange | journal | catalogue) echo 3 ;;
    widgets/* | */ui) echo 4 ;;
    app | cli) echo 5 ;;
    *) echo 9 ;;
    esac
}

arrows=$(
    grep -rnoE '^#include "[^"]+"' --include='*.h' --include='*.cpp' . |
        sed -E 's#^\./([^:]+):[0-9]+:\#include "([^"]+)"#\1 \2#' |
        while read -r from to; do
            [ -f "$to" ] || continue
            a=$(folder_of "$from")
            b=$(folder_of "$to")
            [ "$a" = "$b" ] || echo "$a -> $b"
        done | sort | uniq -c | awk '{print $2, $3, $4, "", $1}'
)
echo "$arrows"

status=0
while read -r a _ b _; do
    [ -n "$a" ] || continue
    fa=$(floor_of "$a")
    fb=$(floor_of "$b")
    if [ "$fb" -gt "$fa" ]; then
        echo "UP: $a (floor $fa) includes $b (floor $fb)" >&2
        status=1
    fi
done <<<"$arrows"

# A circle between folders shows as a folder that reaches itself.
edges=$(awk '{print $1, $3}' <<<"$arrows")
for start in $(awk '{print $1}' <<<"$edges" | sort -u); do
    seen=" "
    frontier=$start
    while [ -n "$frontier" ]; do
        next=""
        for node in $frontier; do
            for target in $(awk -v n="$node" '$1 == n {print $2}' <<<"$edges"); do
                if [ "$target" = "$start" ]; then
                    echo "CIRCLE through $start (via $node)" >&2
                    status=1
                    next=""
                    break 3
                fi
                case $seen in *" $target "*) ;; *)
                    seen="$seen$target "
                    next="$next $target"
                    ;;
                esac
            done
        done
        frontier=$next
    done
done
exit $status
