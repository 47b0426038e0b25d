#!/usr/bin/env bash
# Builds the lower layers and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-sanitize and runs those tests:
# core, db, trade, sheets, the report grid and the readers of outside files
# (tst_hostile: spreadsheets and word-processor templates). Any report ends the run red.
source "$(dirname "$0")/common.sh"
pantrix_install_packages
build=${PANTRIX_SANITIZE_BUILD:-$PANTRIX_SRC/build-sanitize}
export CCACHE_DIR=${CCACHE_DIR:-$PANTRIX_SRC/.ccache}
# Light optimisation and line tables only: the build is quick and the
# reports still name the source line.
flags="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$PANTRIX_SRC" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" -DPANTRIX_BUILD_BENCH=OFF >/dev/null
targets=(tst_core tst_db tst_trade tst_sheets tst_reportgrid tst_hostile)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
# The database engine runs inside the test process: what it keeps until the
# process ends is not a leak of ours. Every other report stops the test.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$build"
labels=$(printf '%s|' "${targets[@]}")
# Every test carries its binary's name as a label.
# Twice as many tests as processors, as in scripts/test.sh.
ctest --output-on-failure -j"$((2 * $(nproc)))" -L "^(${labels%|})$" "$@"
