#!/usr/bin/env bash
# Fuzzes the database loader, the restore, the run file and the history
# journal's reader with libFuzzer:
#
#   scripts/fuzz.sh [SECONDS]          run each target for SECONDS (default 300)
#   scripts/fuzz.sh --update-corpus    minimise what the runs found into the
#                                      regression fixtures in tests/fuzz-corpus/
#
# Builds into build-fuzz with clang (KBZ_FUZZ=ON: libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer). The seeds are the demo vessel, small databases
# from the test builders and damaged copies of them, plus the kept fixtures.
# The working corpus stays in build-fuzz/corpus between runs; a failing input
# is saved in build-fuzz/artifacts and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KBZ_FUZZ_BUILD:-build-fuzz}
targets=(loader restore runfile journal)

# The compiler is chosen once, when the build directory is first configured.
compiler=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    cxx=${CXX:-}
    if [ -z "$cxx" ]; then
        for c in clang++ clang++-14; do
            if command -v "$c" >/dev/null; then cxx=$c; break; fi
        done
    fi
    [ -n "$cxx" ] || { echo "fuzz.sh: clang++ not found (scripts/install-deps.sh installs it)" >&2; exit 2; }
    compiler=(-DCMAKE_CXX_COMPILER="$cxx")
fi

cmake -S . -B "$build" -G Ninja "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKBZ_FUZZ=ON -DKBZ_GUI=OFF -DKBZ_TESTS=OFF -DKBZ_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_loader fuzz_restore fuzz_runfile fuzz_journal fuzz_seeds

if [ "${1:-}" = "--update-corpus" ]; then
    for t in "${targets[@]}"; do
        fresh=$(mktemp -d)
        # Smallest inputs first for equal coverage; only what adds coverage
        # stays. A journal needs a few pages to hold anything at all.
        max_len=4096
        [ "$t" = journal ] && max_len=32768
        "$build/fuzz/fuzz_$t" -merge=1 -max_len=$max_len "$fresh" "tests/fuzz-corpus/$t" "$build/corpus/$t" 2>/dev/null
        rm -rf "tests/fuzz-corpus/$t"
        mkdir -p "tests/fuzz-corpus/$t"
        cp "$fresh"/* "tests/fuzz-corpus/$t/"
        rm -rf "$fresh"
        echo "$t: $(ls "tests/fuzz-corpus/$t" | wc -l) fixtures, $(du -sk "tests/fuzz-corpus/$t" | cut -f1) KiB"
    done
    exit 0
fi

seconds=${1:-300}
seeds="$build/seeds"
journal_seeds="$build/seeds-journal"
rm -rf "$seeds" "$journal_seeds"
mkdir -p "$seeds" "$journal_seeds"
"$build/fuzz/fuzz_seeds" "$seeds" "$journal_seeds"
# The demo vessel as the command-line companion writes it, when one is built.
cli=${KBZ_CLI:-build/src/kbz-cli}
if [ -x "$cli" ]; then
    QT_QPA_PLATFORM=offscreen "$cli" demo "$seeds/demo-cli.kbz" --now 2026-12-13 >/dev/null || true
fi

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    log="$build/fuzz-$t.log"
    from=$seeds
    [ "$t" = journal ] && from=$journal_seeds
    mkdir -p "tests/fuzz-corpus/$t"
    echo "== fuzz_$t for ${seconds}s (log: $log)"
    # The demo vessel is about 65 KB; longer inputs add nothing the loader
    # has not seen and slow every run.
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=72000 -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$from" "tests/fuzz-corpus/$t" \
            >"$log" 2>&1; then
        echo "fuzz_$t FAILED: see $log and $artifacts" >&2
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$log" || true
done
exit $status
