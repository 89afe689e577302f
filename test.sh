#!/usr/bin/env bash
# Builds and runs every test: once as released, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then short libFuzzer runs of the file decoders.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)

echo "== formatting"
# Every C and C++ source as the root .clang-format lays it out (Debian 12's clang-format 14).
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
run_ctest() {
  # Real-window tests need an X server; one virtual display serves the whole run. The search
  # for a free display starts at a number of this run's own, so that two runs started at once
  # on one machine do not both take the first free one.
  (cd "$1" && xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure -j"$jobs" --timeout 600)
}

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
run_ctest build

echo "== Windows build (mingw-w64)"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOROGENA_LINUX_BIN="$PWD/build/bin" >/dev/null
cmake --build build-win -j"$jobs"
echo "== Windows tests (Wine)"
# One Wine prefix for the run (in the build folder), made afresh once before the tests. Inside
# the test run's display a persistent Wine server and the prefix's services are started first,
# so that the tests that start at once all find them running instead of racing to start them.
export WINEPREFIX="$PWD/build-win/wine-prefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -k || true
(cd build-win && xvfb-run -a -n $((100 + ($$ + 400) % 800)) -s "-screen 0 1280x1024x24" sh -c '
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot >/dev/null 2>&1
  ctest --output-on-failure -j"$1" --timeout 600
  status=$?
  /usr/lib/wine/wineserver -k
  exit $status' windows-tests "$jobs")
unset WINEPREFIX

echo "== build with sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOROGENA_SANITIZE=ON -DOROGENA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests with sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

echo "== fuzzing"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOROGENA_FUZZ=ON \
  -DOROGENA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_all
fuzzers=$(find build-fuzz/bin -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
for f in $fuzzers; do
  # Absolute: a target may change its working folder (the preview loader reads from it).
  corpus="$PWD/build-fuzz/corpus/$(basename "$f")"
  mkdir -p "$corpus"
  echo "-- $(basename "$f")"
  "$f" -max_total_time=15 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
done
echo "all tests passed"
