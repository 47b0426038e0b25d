#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
source "$(dirname "$0")/common.sh"
pantrix_install_packages
pantrix_build
export QT_QPA_PLATFORM=offscreen
cd "$PANTRIX_BUILD"
# Twice as many tests as processors: most of a test's time is spent
# waiting for the database engine and its files, not computing.
ctest --output-on-failure -j"$((2 * $(nproc)))" "$@"
