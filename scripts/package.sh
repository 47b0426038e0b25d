#!/usr/bin/env bash
# Builds the Debian package of the program into the build folder and prints
# its path as the last line: the program, pantrix-admin, the read-only files
# (print templates, help), the desktop entry, the icon, AppStream metadata and
# the manual pages. Dependencies on libraries come from dpkg-shlibdeps.
source "$(dirname "$0")/common.sh"
PANTRIX_PACKAGES+=(dpkg-dev librsvg2-bin)
pantrix_install_packages
# Only what the package holds; cpack then installs without building everything.
pantrix_build Pantrix pantrix-admin pantrix_icons pantrix_docs
cd "$PANTRIX_BUILD"
rm -f pantrix_*.deb
cpack -G DEB -B "$PANTRIX_BUILD" >/dev/null
deb=$(ls "$PANTRIX_BUILD"/pantrix_*.deb)
echo "$deb"
