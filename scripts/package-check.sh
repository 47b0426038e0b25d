#!/usr/bin/env bash
# Checks the Debian package as an administrator meets it: builds it, checks it
# with lintian, desktop-file-validate and appstreamcli, installs it with dpkg,
# prepares a workstation with the installed pantrix-admin, creates a store,
# starts the installed program headless and ends it, and removes the package,
# which must leave nothing behind but the user's data.
#
# Installs and removes the package "pantrix" on this machine: run it as root
# (or with sudo) where that package is not installed otherwise. CI runs it
# after the test suite (.ci/run).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
started=$(date +%s)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

step() { printf '\n== %s (%ss)\n' "$*" "$(($(date +%s) - started))"; }
fail() { echo "package check: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' pantrix 2>/dev/null | grep -q "install ok installed"; then
  fail "the package pantrix is installed on this machine already; remove it first (dpkg --purge pantrix)"
fi

step "Tools for the checks"
tools=(lintian desktop-file-utils appstream dpkg-dev librsvg2-bin man-db)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

step "Package"
deb=$("$here/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "no package was built"
echo "$deb"
dpkg-deb -f "$deb" Package Version Depends Recommends Suggests

work=$(mktemp -d)
installed=0
program=""
cleanup() {
  if [ -n "$program" ]; then kill -KILL "$program" 2>/dev/null || true; fi
  if [ "$installed" = 1 ]; then $sudo dpkg --purge pantrix >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

step "lintian"
timeout 300 lintian --fail-on error "$deb"

step "Desktop entry, AppStream metadata"
dpkg-deb -x "$deb" "$work/unpacked"
desktop=$(ls "$work"/unpacked/usr/share/applications/*.desktop)
metainfo=$(ls "$work"/unpacked/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "$desktop"
appstreamcli validate --no-net --strict "$metainfo"
for size in 16 24 32 48 64 128 256; do
  [ -f "$work/unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$(basename "$desktop" .desktop).png" ] \
    || fail "no ${size}x${size} icon"
done

step "Install"
$sudo dpkg -i "$deb"
installed=1
dpkg -L pantrix | sort > "$work/files"
command -v Pantrix pantrix-admin
launcher=$(sed -n 's/^Exec=//p' "/usr/share/applications/$(basename "$desktop")")
[ -x "$launcher" ] || fail "the desktop entry starts $launcher, which is not installed"

step "Manual pages against the usage text"
LC_ALL=C.UTF-8 man --warnings -E UTF-8 Pantrix > /dev/null
LC_ALL=C.UTF-8 man --warnings -E UTF-8 pantrix-admin > /dev/null
manual=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E ascii pantrix-admin 2>/dev/null | col -b | tr -s ' \n' '  ')
set +e
usage=$(pantrix-admin 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" = 2 ] || fail "pantrix-admin without a command: exit status $rc, expected 2"
# Each command's synopsis: a line of the usage indented by two blanks, up to
# the explanation that follows after several blanks.
while IFS= read -r synopsis; do
  case "$manual" in
    *"$synopsis"*) ;;
    *) fail "the manual page lacks the command \"$synopsis\"" ;;
  esac
done < <(printf '%s\n' "$usage" | sed -n 's/^  \([a-z][^ ].*\)$/\1/p' | sed 's/   .*$//')
for status in "EXIT STATUS" "0 Done" "1 Failed" "2 Wrong arguments"; do
  case "$manual" in *"$status"*) ;; *) fail "the manual page lacks \"$status\"" ;; esac
done

step "A workstation from the installed files"
# As a shop's user works: as an ordinary account ("nobody" when this runs as
# root), with the default program folder in a home folder of its own.
home="$work/home"
runtime="$work/run"
fresh="$work/fresh"
mkdir -p "$home" "$runtime" "$fresh" "$work/bin"
chmod 755 "$work"
chmod 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home" "$runtime" "$fresh"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
user_env() { "${as_user[@]}" env -u PANTRIX_HOME -u PANTRIX_DATA_DIR XDG_RUNTIME_DIR="$runtime" \
               QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$@"; }
run() { user_env HOME="$home" timeout 120 "$@"; }
root="$home/.local/share/Pantrix"
cd "$work"
run pantrix-admin install
[ -f "$root/Pantrix.ini" ] && [ -f "$root/fb_util.ssm" ] || fail "install prepared no folder"
for f in /usr/share/pantrix/PrintTemplates/* /usr/share/pantrix/help/index.html; do
  cmp -s "$f" "$root/${f#/usr/share/pantrix/}" || fail "install did not copy $f"
done
store=$(run pantrix-admin create-store --caption "Магазин" --kind sale | tail -n 1)
[ -f "$store" ] || fail "create-store made no store"
run pantrix-admin doctor

# The program comes up on its only store; a request to end closes it as
# "Выход" does, with exit status 0 and the exit backup made.
# Started directly (not through a function), so that $! is the program itself.
"${as_user[@]}" env -u PANTRIX_HOME -u PANTRIX_DATA_DIR HOME="$home" XDG_RUNTIME_DIR="$runtime" \
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 Pantrix &
program=$!
for _ in $(seq 600); do
  [ -n "$(ls -A "$runtime/Pantrix" 2>/dev/null)" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$(ls -A "$runtime/Pantrix" 2>/dev/null)" ]; then
  kill "$program" 2>/dev/null || true
  fail "the installed program did not come up"
fi
kill -TERM "$program"
for _ in $(seq 600); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  kill -KILL "$program" 2>/dev/null || true
  fail "the installed program did not end at SIGTERM"
fi
set +e
wait "$program"
rc=$?
program=""
set -e
[ "$rc" = 0 ] || fail "the installed program ended with exit status $rc"
[ -n "$(ls -A "$(dirname "$store")/Reserv" 2>/dev/null)" ] || fail "no exit backup"

# The desktop entry's launcher prepares a folder on the first start and then
# starts the program (here a stand-in that only says it ran).
printf '#!/bin/sh\necho started > "$HOME/started"\n' > "$work/bin/Pantrix"
chmod 755 "$work/bin/Pantrix"
user_env HOME="$fresh" PATH="$work/bin:$PATH" timeout 120 "$launcher"
[ -f "$fresh/.local/share/Pantrix/Pantrix.ini" ] || fail "the launcher prepared no folder"
[ -f "$fresh/started" ] || fail "the launcher did not start the program"

step "A master and a client from the installed files"
# The test of the set-up of several workstations (a private Firebird server,
# "install --master", "create-store", "install --client", "doctor", the
# program on both), run on the installed programs.
tests="${PANTRIX_BUILD:-$here/../build}/tests/tst_tools"
if [ -x "$tests" ]; then
  out=$(cd "$work" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 PANTRIX_TEST_ADMIN=/usr/bin/pantrix-admin \
        PANTRIX_TEST_PROGRAM=/usr/bin/Pantrix timeout 300 "$tests" --gtest_filter='SeveralWorkstations.*' 2>&1) \
    || { printf '%s\n' "$out"; fail "the set-up of several workstations failed with the installed programs"; }
  printf '%s\n' "$out" | grep -E '^\[ +(OK|SKIPPED|PASSED) +\]' || true
else
  echo "skipped: $tests is not built (./scripts/test.sh builds it)"
fi

step "Remove"
$sudo dpkg --purge pantrix
installed=0
left=()
while IFS= read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then left+=("$path"); fi
done < "$work/files"
for dir in /usr/share/pantrix /usr/libexec/pantrix /usr/share/doc/pantrix; do
  [ ! -e "$dir" ] || left+=("$dir")
done
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
for f in Pantrix.ini fb_util.ssm PrintTemplates; do
  [ -e "$root/$f" ] || fail "the removal took the user's $f"
done
[ -f "$store" ] || fail "the removal took the user's store"

step "Package check passed"
