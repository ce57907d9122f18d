#!/usr/bin/env bash
# Native fuzzing of the byte parsers (tests/fuzz), by hand:
#   bash tools/fuzz.sh [seconds] [target...]   fuzz each target that long (default 60 s)
#   bash tools/fuzz.sh --replay                 run every target over its seeds and saved
#                                               regression inputs only (what tools/test.sh does)
# Fuzzing builds with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into $QE_BUILD_DIR/fuzz, seeds each target with tests/fuzz/seeds/<name>, the saved
# regressions and seeds cut from ../shared/photos, and runs the targets side by side.
# A crash, leak, hang or broken invariant lands in $QE_BUILD_DIR/fuzz/findings/<name>/:
# mend the fault, add a unit test, and save the input to tests/fuzz/regressions/<name>/.
# The replay builds with g++ (sanitizers on, no libFuzzer) into $QE_BUILD_DIR/fuzz-replay.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${QE_BUILD_DIR:-$repo/build}"
fuzz_src="$repo/tests/fuzz"

targets_of() {  # the targets named in the build description, in its order
  sed -n 's/^qe_fuzz_target(\([a-z0-9_]*\) .*/\1/p' "$fuzz_src/CMakeLists.txt"
}

if [ "${1:-}" = "--replay" ]; then
  out="$build_root/fuzz-replay"
  if [ ! -f "$out/CMakeCache.txt" ]; then
    # Unoptimised: the replay runs seconds of inputs, the build is what takes time.
    CXX=g++ cmake -S "$fuzz_src" -B "$out" -G Ninja -DQE_FUZZ_LIBFUZZER=OFF -DQE_FUZZ_FLAGS="-O0 -g1" >/dev/null
  fi
  cmake --build "$out" -- -j"$(nproc)" >/dev/null
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ctest --test-dir "$out" --output-on-failure -j"$(nproc)" >"$out/replay.log" 2>&1; then
    echo "Fuzz regressions: $(grep -c 'Passed' "$out/replay.log") targets replayed their seeds and saved inputs"
  else
    cat "$out/replay.log"
    exit 1
  fi
  exit 0
fi

seconds="${1:-60}"
shift || true
bash "$repo/tools/deps.sh" clang cmake ninja-build
clang_major="$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)"
if ! ls "$(clang++ -print-resource-dir)"/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  bash "$repo/tools/deps.sh" "libclang-rt-$clang_major-dev"
fi

out="$build_root/fuzz"
if [ ! -f "$out/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S "$fuzz_src" -B "$out" -G Ninja -DQE_FUZZ_LIBFUZZER=ON >/dev/null
fi
cmake --build "$out" -- -j"$(nproc)" >/dev/null

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(targets_of)

# Seeds cut from the sample photos, beside the hand-made ones.
generated="$out/generated-seeds"
if [ -d "$repo/../shared/photos" ] && [ ! -d "$generated" ]; then
  "$out/qe_fuzz_make_seeds" "$generated" "$repo/../shared/photos"
fi

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each"
pids=()
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"
  findings="$out/findings/$t"
  mkdir -p "$corpus" "$findings"
  dirs=("$corpus" "$fuzz_src/seeds/$t")
  [ -d "$fuzz_src/regressions/$t" ] && dirs+=("$fuzz_src/regressions/$t")
  [ -d "$generated/$t" ] && dirs+=("$generated/$t")
  # The time-out is wall-clock time: generous, so a loaded machine does not fake a hang.
  ( "$out/${t}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${dirs[@]}" >"$out/$t.log" 2>&1 || true ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

status=0
printf '%-18s %14s %8s %s\n' target executions corpus finding
for t in "${targets[@]}"; do
  log="$out/$t.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  found="$(find "$out/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
                -o -name 'oom-*' \) | head -n 1)"
  printf '%-18s %14s %8s %s\n' "$t" "${runs:-?}" "$(find "$out/corpus/$t" -type f | wc -l)" "${found:-none}"
  if [ -n "$found" ] || [ -z "$runs" ]; then
    status=1
    grep -E 'ERROR|invariant broken|SUMMARY' "$log" | head -n 5 || true
  fi
done
exit "$status"
