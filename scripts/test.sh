#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
source "$(dirname "$0")/common.sh"
pantrix_install_packages
pantrix_build
export QT_QPA_PLATFORM=offscreen
cd "$PANTRIX_BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
