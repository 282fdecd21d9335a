#!/usr/bin/env bash
# The long soak: builds the program with AddressSanitizer and
# UndefinedBehaviorSanitizer and lets the random player loose on it, several
# seeds side by side, every game tick checked. Prints the figures of each
# seed and the totals; exits 1 if any seed found a fault.
#
#   scripts/soak.sh [TICKS_PER_SEED] [SEED...]
#
# Defaults: 1,000,000 ticks for each of four seeds taken from the clock.
# A fault prints its seed and the line that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

ticks=${1:-1000000}
shift || true
seeds=("$@")
if [ ${#seeds[@]} -eq 0 ]; then
    base=$(date +%s)
    seeds=("$base" "$((base + 1))" "$((base + 2))" "$((base + 3))")
fi

echo "== building with sanitizers (build-asan)"
cmake -S . -B build-asan -DVEKLIJA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEKLIJA_TESTS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target veklija-soak >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== soaking: ${#seeds[@]} seeds x $ticks ticks"
start=$(date +%s.%N)
pids=()
for seed in "${seeds[@]}"; do
    build-asan/veklija-soak --seed "$seed" --ticks "$ticks" --quiet >"$out/$seed.txt" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then status=1; fi
done
end=$(date +%s.%N)

for seed in "${seeds[@]}"; do
    echo
    echo "-- seed $seed"
    cat "$out/$seed.txt"
done

total() { cat "$out"/*.txt | awk -v key="$1" 'index($0, key) == 1 { sum += $NF } END { print sum + 0 }'; }
echo
echo "== totals over ${#seeds[@]} seeds"
printf '%-22s %s\n' "ticks" "$(total 'ticks ')"
printf '%-22s %s\n' "games played" "$(total 'games played')"
printf '%-22s %s\n' "  ended by game over" "$(total '  ended by game over')"
printf '%-22s %s\n' "title screens" "$(total 'title screens')"
printf '%-22s %s\n' "instructions opened" "$(total 'instructions opened')"
printf '%-22s %s\n' "options opened" "$(total 'options opened')"
printf '%-22s %s\n' "pauses (with box)" "$(total 'pauses (with box)')"
printf '%-22s %s\n' "rows wiped" "$(total 'rows wiped')"
printf '%-22s %s\n' "level-ups" "$(total 'level-ups')"
printf '%-22s %s\n' "invariant checks" "$(total 'invariant checks')"
printf '%-22s %.1f s (seeds run side by side)\n' "time taken" "$(echo "$end - $start" | bc -l)"
if [ $status -ne 0 ]; then
    echo "== FAULT: see the seed above that says FAULT or a sanitizer report"
    exit 1
fi
echo "== no fault"
