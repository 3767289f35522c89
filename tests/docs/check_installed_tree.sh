#!/usr/bin/env bash
# cmake --install into a fresh prefix puts the program, its manual page and
# the two user guides where users and man look for them.
set -euo pipefail
build_dir=$1
source_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

status=0
[ -x "$prefix/bin/pixtrace" ] || { echo "bin/pixtrace is not installed"; status=1; }
[ -s "$prefix/share/man/man1/pixtrace.1" ] ||
  { echo "share/man/man1/pixtrace.1 is not installed"; status=1; }
for guide in README.TXT LIESMICH.TXT; do
  if ! cmp -s "$source_dir/$guide" "$prefix/share/doc/pixtrace/$guide"; then
    echo "share/doc/pixtrace/$guide is not installed as it is in the source"
    status=1
  fi
done
# The installed program and its page tell the same version.
if [ -x "$prefix/bin/pixtrace" ]; then
  version=$("$prefix/bin/pixtrace" --version | head -n 1)
  if ! grep -q "^\.TH PIXTRACE 1 .*\"$version\"" "$prefix/share/man/man1/pixtrace.1"; then
    echo "the manual page does not carry \"$version\" of pixtrace --version"
    status=1
  fi
fi
# man finds the page under the prefix.
if ! MANPATH="$prefix/share/man" man -w pixtrace >/dev/null 2>&1; then
  echo "man does not find pixtrace under $prefix/share/man"
  status=1
fi
exit $status
