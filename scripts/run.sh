#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program's root on first use
# and starts the program in single-user mode on the embedded engine.
source "$(dirname "$0")/common.sh"
pantrix_install_packages
pantrix_build
root=${PANTRIX_HOME:-$HOME/.local/share/Pantrix}
export PANTRIX_HOME=$root
if [ ! -f "$root/Pantrix.ini" ]; then
  "$PANTRIX_BUILD/tools/pantrix-admin" install --root "$root"
fi
exec "$PANTRIX_BUILD/app/Pantrix" "$@"
