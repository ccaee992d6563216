#!/bin/sh
# Builds the Debian package valdrik_VERSION_amd64.deb in build/: the 64-bit
# engine as /usr/games/valdrik (under that name it speaks the GUI dialect,
# so a GUI needs no arguments), its manual page valdrik(6), and in
# /usr/share/doc/valdrik the README, the changelog and the copyright file.
# VERSION is the project version of CMakeLists.txt.
#
# The engine is built in build/package (Release, with the profile of the
# bench, as scripts/build.sh builds it); the package is put together with
# dpkg-deb and then checked with lintian. Installs what it needs from
# Debian's packages. Prints the package's path on standard output.
# JOBS=N limits the parallel compile jobs (default: all processors).
# The Maintainer field is "$DEBFULLNAME <$DEBEMAIL>" when DEBEMAIL is set.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh cmake g++ ninja-build dpkg-dev lintian >&2

say() { echo "package: $*" >&2; }
build=build/package
log=$build/build.log
mkdir -p "$build"
say "building the engine in $build (log: $log)"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF &&
       cmake --build "$build" --target engine -j"${JOBS:-$(nproc)}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
case "$version" in
  [0-9]*) ;;
  *) say "no project version in $build/CMakeCache.txt"; exit 1 ;;
esac
answer=$("$build/engine" --version)
if [ "$answer" != "Valdrik $version" ]; then
  say "the engine says \"$answer\", the project version is $version"
  exit 1
fi
# The changelog's newest section must be this version: its date is the
# package's date, so that the same sources give the same package.
date=$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md | head -n 1)
if [ -z "$date" ]; then
  say "CHANGELOG.md has no section \"## $version (YYYY-MM-DD)\""
  exit 1
fi
export SOURCE_DATE_EPOCH="$(date -u -d "$date 12:00:00" +%s)"
stamp=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
maintainer="${DEBFULLNAME:-Valdrik developers} <${DEBEMAIL:-developers@valdrik.invalid}>"

stage=$build/stage
rm -rf "$stage"
doc=$stage/usr/share/doc/valdrik
mkdir -p "$stage/DEBIAN" "$stage/usr/games" "$stage/usr/share/man/man6" "$doc"

# The program, stripped as Debian's packaging tools strip programs (the code
# is that of build/engine).
install -m 0755 "$build/engine" "$stage/usr/games/valdrik"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage/usr/games/valdrik"

sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" doc/valdrik.6 | gzip -9n >"$stage/usr/share/man/man6/valdrik.6.gz"
gzip -9n <README.md >"$doc/README.md.gz"
gzip -9n <CHANGELOG.md >"$doc/CHANGELOG.md.gz"
# A native package's changelog, in Debian's format: one entry per version.
{
  echo "valdrik ($version) unstable; urgency=medium"
  echo
  echo "  * Valdrik $version. The changes that users see are in CHANGELOG.md.gz"
  echo "    beside this file."
  echo
  echo " -- $maintainer  $stamp"
} | gzip -9n >"$doc/changelog.gz"
cp doc/copyright "$doc/copyright"
chmod 0644 "$doc"/* "$stage/usr/share/man/man6/valdrik.6.gz"

# The shared libraries the program needs, with the versions it needs, as
# dpkg-shlibdeps finds them (it reads a control file of a source tree).
mkdir -p "$build/shlibs/debian"
printf 'Source: valdrik\n\nPackage: valdrik\nArchitecture: amd64\n' >"$build/shlibs/debian/control"
depends=$(cd "$build/shlibs" && dpkg-shlibdeps -O "$root/$stage/usr/games/valdrik" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { say "dpkg-shlibdeps found no dependencies"; exit 1; }
size=$(du -k -s --exclude=DEBIAN "$stage" | cut -f1)

cat >"$stage/DEBIAN/control" <<EOF
Package: valdrik
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Description: chess engine for UCI chess GUIs
 Valdrik is a chess engine: a program without a board of its own that a
 chess GUI (XBoard through PolyGlot, Scid, PyChess, ChessX) or a match
 manager starts and talks to in the Universal Chess Interface (UCI).
 .
 It searches with iterative deepening over an alpha-beta search with a
 transposition table, null move, late-move reductions and a quiescence
 search, on a hand-written evaluation. Installed as /usr/games/valdrik it
 writes its lines as strict GUIs read them, so a GUI needs no arguments.
EOF
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb=build/valdrik_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
say "checking $deb with lintian"
lintian --fail-on error "$deb" >&2
echo "$deb"
