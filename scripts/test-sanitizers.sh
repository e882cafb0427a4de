#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder and runs
# them there: a memory error, a leak or undefined behaviour fails the run. CI runs it after
# scripts/test.sh (which installs what the build needs).
# Benchmarks are not built here (ctest does not run them), but for the workstations bench, whose
# short run is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${SANITIZER_BUILD_DIR:-build-asan}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j2
# Leaks inside system libraries that the tests cannot free would be listed in .ci/lsan.supp, each with
# the reason; the project's own code never has an entry there.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
cd "$BUILD_DIR"
ctest --output-on-failure -j2
