#!/usr/bin/env bash
# Makes the Debian package from a built tree into a folder of its own and
# checks it from outside, as another machine would get it: the files it
# installs, its dependencies and maintainer scripts, the desktop entry, the
# programs' --version and --help with no display, and lintian's verdict.
# It installs nothing on this machine.
#   check_package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/zc4160-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
deb=$work/out/zc4160-station_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "FAIL: cpack wrote no $(basename "$deb")" >&2
  ls "$work/out" >&2
  exit 1
fi

# The files, exactly: a test program or anything else that gains an install
# rule shows here. Programs 0755, the rest 0644, all root's.
expected="./usr/bin/zc4160-sim
./usr/bin/zc4160-station
./usr/share/applications/zc4160-station.desktop
./usr/share/doc/zc4160-station/README.md.gz
./usr/share/doc/zc4160-station/changelog.gz
./usr/share/doc/zc4160-station/copyright
./usr/share/icons/hicolor/48x48/apps/zc4160-station.png
./usr/share/icons/hicolor/scalable/apps/zc4160-station.svg
./usr/share/man/man1/zc4160-sim.1.gz
./usr/share/man/man1/zc4160-station.1.gz"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
if [ "$files" != "$expected" ]; then
  fail "the package's files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$files") >&2 || true
fi
while read -r mode owner _ _ _ path; do
  case $mode:$path in
    d*) want=drwxr-xr-x ;;
    *:./usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
  [ "$owner" = root/root ] || fail "$path belongs to $owner"
done <<<"$listing"

# Nothing runs at install or removal, and nothing is a conffile: removing
# the package takes away exactly its files, and no user's database.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive holds: $control"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

# Dependencies: what shlibdeps finds in the binaries, the run-time plugin
# and fonts they cannot show, and nothing of a build machine's.
names() { tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | grep -v '^$' || true; }
depends=$(dpkg-deb -f "$deb" Depends | names)
for p in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libsqlite3-0 libmodbus5 \
         libqt6sql6-sqlite fonts-noto-cjk; do
  grep -qx "$p" <<<"$depends" || fail "Depends lacks $p: $(dpkg-deb -f "$deb" Depends)"
done
related=$(for f in Pre-Depends Depends Recommends Suggests; do dpkg-deb -f "$deb" "$f"; echo; done | names)
if bad=$(grep -E -e '-dev$' -e '^(gcc|g\+\+|cpp|clang|cmake|ninja-build|make|build-essential|pkg-config)(-|$)' \
              -e 'gtest|googletest|gmock' <<<"$related"); then
  fail "the package pulls in build tools: $bad"
fi

x=$work/root
dpkg-deb -x "$deb" "$x"

# The desktop entry: valid, starting a program of the package, with an icon
# of the package, named in English and Chinese.
desktop=$x/usr/share/applications/zc4160-station.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_cmd=$(key Exec | awk '{print $1}')
[ -x "$x/usr/bin/$exec_cmd" ] || fail "the desktop entry starts '$exec_cmd', which the package lacks"
icon=$(key Icon)
compgen -G "$x/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null \
  || fail "the desktop entry's icon '$icon' is not in the package"
[ -n "$(key Name)" ] && [ -n "$(key 'Name\[zh_CN\]')" ] || fail "the desktop entry lacks a name in English or Chinese"

# --version and --help with no display and no Qt platform: both must be
# done before anything of Qt starts.
run() {  # run NAME ARGS...: stdout to $work/out.txt, stderr to $work/err.txt
  local name=$1; shift
  env -i PATH=/usr/bin:/bin HOME="$work" "$x/usr/bin/$name" "$@" >"$work/out.txt" 2>"$work/err.txt"
}
for name in zc4160-station zc4160-sim; do
  if run "$name" --version; then
    [ "$(cat "$work/out.txt")" = "$name $version" ] \
      || fail "$name --version printed '$(cat "$work/out.txt")', not '$name $version'"
    [ ! -s "$work/err.txt" ] || fail "$name --version wrote to standard error: $(cat "$work/err.txt")"
  else
    fail "$name --version failed: $(cat "$work/err.txt")"
  fi
done
if run zc4160-station --help; then
  for word in --help --version ZC4160_PORT1 ZC4160_DB XDG_DATA_HOME; do
    grep -q -- "$word" "$work/out.txt" || fail "zc4160-station --help does not name $word"
  done
  [ ! -s "$work/err.txt" ] || fail "zc4160-station --help wrote to standard error: $(cat "$work/err.txt")"
else
  fail "zc4160-station --help failed: $(cat "$work/err.txt")"
fi

# Output that cannot be written is a failure, not a silent success.
if env -i "$x/usr/bin/zc4160-station" --help >/dev/full 2>"$work/err.txt"; then
  fail "zc4160-station --help into a full disk ended with status 0"
fi
grep -q "cannot write" "$work/err.txt" || fail "zc4160-station --help into a full disk said: $(cat "$work/err.txt")"

# The manual page and the changelog carry the same version.
zcat "$x/usr/share/man/man1/zc4160-station.1.gz" | grep -q "^\.TH .*zc4160-station $version" \
  || fail "the manual page does not carry version $version"
zcat "$x/usr/share/doc/zc4160-station/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] \
  || fail "the changelog's latest entry is not version $version"

# Lintian's verdict: no error and no warning.
if ! verdict=$(lintian --fail-on error,warning "$deb" 2>&1); then
  fail "lintian reports errors or warnings:"
  grep -v 'running with root privileges' <<<"$verdict" >&2 || true
fi

[ "$failed" -eq 0 ] && echo "package $(basename "$deb") checked"
exit "$failed"
