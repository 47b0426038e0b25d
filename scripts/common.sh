#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those missing) and builds the project into ./build.
set -euo pipefail

PANTRIX_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PANTRIX_BUILD=${PANTRIX_BUILD:-$PANTRIX_SRC/build}

PANTRIX_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libsodium-dev libzip-dev
  libxlsxwriter-dev liborcus-dev libixion-dev libboost-dev libfreexl-dev
  libcurl4-openssl-dev python3-pyftpdlib
  libgtest-dev libbenchmark-dev
  clang-format
  xvfb xauth libxtst6 fonts-dejavu-core fonts-liberation2 poppler-utils iproute2 procps
)

pantrix_install_packages() {
  local missing=()
  local p
  for p in "${PANTRIX_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  # The server package tries to start its service; nothing here needs that service.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

pantrix_build() {
  export CCACHE_DIR=${CCACHE_DIR:-$PANTRIX_SRC/.ccache}
  cmake -S "$PANTRIX_SRC" -B "$PANTRIX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # Targets may be named (default: everything).
  cmake --build "$PANTRIX_BUILD" -j"$(nproc)" ${1:+--target "$@"}
}
