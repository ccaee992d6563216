#!/bin/sh
# The package step of the scripts, with stand-ins for dpkg-query and apt-get
# on PATH: a missing package gives one line on standard error and nothing on
# standard output, whatever apt-get prints (that goes to build/deps.log); a
# failed install adds apt's error line and the log's path; nothing missing,
# nothing printed and apt-get not run.
# Usage: deps_check.sh SOURCE_DIR SCRATCH_DIR
set -e
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$src/scripts/deps.sh" "$work/tree/scripts/"

# dpkg-query: installed when the name is in $work/installed.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
grep -qx "$last" "$STUB_DIR/installed" && printf 'install ok installed'
exit 0
STUB
# apt-get: many lines on both streams; fails when $STUB_DIR/fail exists.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$STUB_DIR/calls"
i=0
while [ $i -lt 300 ]; do echo "Selecting previously unselected package $i"; echo "debconf: noise $i" >&2; i=$((i + 1)); done
if [ -f "$STUB_DIR/fail" ]; then echo "E: Unable to locate package $*"; exit 100; fi
exit 0
STUB
# id: root, so that no sudo is asked for.
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin/id"
export STUB_DIR="$work"
PATH="$work/bin:$PATH"
export PATH

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
run() {
  status=0
  (cd "$work/tree" && scripts/deps.sh "$@") >"$work/out" 2>"$work/err" </dev/null || status=$?
}

# Nothing missing: silent, apt-get never called.
echo cmake >"$work/installed"
run cmake
[ "$status" -eq 0 ] || fail "nothing missing: status $status"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "nothing missing: something was printed"
[ ! -f "$work/calls" ] || fail "nothing missing: apt-get ran"

# Two missing: one line on standard error, the rest in the log.
run cmake g++ ninja-build
[ "$status" -eq 0 ] || fail "install: status $status"
[ ! -s "$work/out" ] || fail "install: standard output not empty: $(head -c 200 "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "install: standard error is not one line: $(head -c 400 "$work/err")"
grep -q "installing g++ ninja-build" "$work/err" || fail "install: the line does not name the packages: $(cat "$work/err")"
grep -q "Selecting previously unselected package 299" "$work/tree/build/deps.log" || fail "install: standard output of apt-get not in the log"
grep -q "debconf: noise 299" "$work/tree/build/deps.log" || fail "install: standard error of apt-get not in the log"
grep -q "install -y -qq g++ ninja-build" "$work/calls" || fail "install: apt-get was not asked for the two: $(cat "$work/calls")"

# A failed install: apt's error line and the log's path, status 1.
touch "$work/fail"
run g++
[ "$status" -eq 1 ] || fail "failure: status $status"
[ ! -s "$work/out" ] || fail "failure: standard output not empty"
grep -q "^E: Unable to locate package" "$work/err" || fail "failure: apt's error line not shown: $(cat "$work/err")"
grep -q "failed; see .*build/deps.log" "$work/err" || fail "failure: the log's path not named: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 3 ] || fail "failure: more than the line, the error and the path: $(head -c 400 "$work/err")"
echo "deps.sh: quiet install checked"
