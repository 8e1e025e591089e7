#!/usr/bin/env bash
# Runs the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the concurrency test built with
# ThreadSanitizer. Needs what setup.sh installs; builds into build-asan and
# build-tsan beside build.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs="$(nproc)"
# Line tables (-g1) are all a sanitizer's stack traces need, and they build
# faster than full debug information in a sanitizer build.
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZER="$2" \
          -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
          -DORVANTA_DEFAULT_BANK_FILE=FluidR3_GM.sf2 -DORVANTA_DEFAULT_BANK_LABEL="FluidR3 GM" > /dev/null
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite"
start=$SECONDS
configure build-asan address
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "asan+ubsan: $((SECONDS - start)) s"

echo "== ThreadSanitizer: concurrency test"
start=$SECONDS
configure build-tsan thread
cmake --build build-tsan -j"$jobs" --target orvanta_concurrency_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/sanitizers/tsan.supp" \
    build-tsan/tests/orvanta_concurrency_tests
echo "tsan: $((SECONDS - start)) s"
