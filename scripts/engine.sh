#!/bin/sh
# Builds the programs (scripts/build.sh) and starts the engine, ready for
# UCI on standard input and output. Standard output belongs to the protocol;
# the one line saying what started goes to standard error.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
echo 'Valdrik: UCI engine at build/engine, waiting for "uci"' >&2
exec build/engine
