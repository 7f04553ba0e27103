#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (the core
# library, the three targets and the package generator, nothing else) and
# runs each for a bounded time on a small corpus: a package the generator
# writes, its table parts, the collection files of the tests and the inputs
# kept in fuzz/findings. Exits 1 when a target finds a crash, a leak,
# undefined behaviour, a hang or an allocation beyond the limits; the input is
# kept in build-fuzz/artifacts/.
#   FUZZ_SECONDS  time per target (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

bash scripts/install-deps.sh
# clang and its runtime libraries, the fuzzer's among them.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

targets=(fuzz_memdataset fuzz_collection fuzz_jepackage fuzz_cataloguelisting)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DVENDRA_FUZZ=ON -DVENDRA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}" vendra-generate >/dev/null
echo "fuzz: built ${targets[*]}"

bin=build-fuzz/bin
corpus=build-fuzz/corpus
artifacts=build-fuzz/artifacts
rm -rf "$corpus"
mkdir -p "$corpus/fuzz_memdataset" "$corpus/fuzz_collection" "$corpus/fuzz_jepackage" \
    "$corpus/fuzz_cataloguelisting" "$artifacts"

# A small package of every table, and each of its table parts alone for the
# dataset reader (a part is its size, its type and a dataset stream).
ASAN_OPTIONS=detect_leaks=0 "$bin/vendra-generate" --years 1 --charts 6 --folios 2 --notices 2 \
    "$corpus/fuzz_jepackage/generated.jep" >/dev/null
python3 - "$corpus/fuzz_jepackage/generated.jep" "$corpus/fuzz_memdataset" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count, = struct.unpack_from("<i", data, 0)
at = 4
for n in range(count):
    size, kind = struct.unpack_from("<iI", data, at)
    payload = data[at + 8:at + 4 + size]
    if 2 <= kind & 0xFF <= 8:
        open("%s/part-%d" % (sys.argv[2], n), "wb").write(payload)
    at += 4 + size
PY
cp tests/data/collection/*.xml "$corpus/fuzz_collection/"
# A listing with every kind of entry: a whole date, a year, a blank date,
# blank folio digits, a suffix, and text between the entries.
printf 'Catalogue\r\n21001|12    |01.03.2015 |\r\n210011A|  Б   |2016       |\r\n21099 Д|12 A  |           |\n' \
    >"$corpus/fuzz_cataloguelisting/listing.txt"
# Inputs that once failed stay in the corpus, so a target keeps running them.
for finding in fuzz/findings/*; do
    [ -f "$finding" ] || continue
    target=${finding##*/}
    cp "$finding" "$corpus/${target%%-*}/"
done

failed=()
for target in "${targets[@]}"; do
    log=build-fuzz/$target.log
    if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$bin/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
        -artifact_prefix="$artifacts/$target-" "$corpus/$target" >"$log" 2>&1; then
        echo "fuzz: $target: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
    else
        echo "fuzz: $target FAILED (log: $log)"
        tail -n 40 "$log"
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}; inputs in $artifacts/"
    exit 1
fi
echo "fuzz: no findings in ${seconds} s per target"
