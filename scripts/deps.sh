#!/bin/sh
# Installs the Debian packages the build needs, when they are missing.
# Usage: scripts/deps.sh PACKAGE...
#
# Quiet: it writes one line to standard error naming what it installs, and
# everything the package tools print goes to build/deps.log; on failure it
# adds apt's error lines and the log's path.
# Standard output stays untouched, so that it can run before the engine
# starts under a GUI.
set -e
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build"
log=$root/build/deps.log
echo "Valdrik: installing$missing from Debian's packages" >&2
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
# sudo asks for a password on the terminal, not on the redirected streams.
if ! { $SUDO apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing; } >"$log" 2>&1 </dev/null; then
  grep '^E:' "$log" >&2 || true
  echo "Valdrik: installing$missing failed; see $log" >&2
  exit 1
fi
