#!/usr/bin/env bash
# The user guides the banner names: README.TXT in English, plain ASCII, and
# LIESMICH.TXT in German, UTF-8 with its umlauts; both readable on an
# 80-column terminal, with Unix line ends, and both naming every option of
# the manual page.
set -euo pipefail
export LC_ALL=C.UTF-8
source_dir=$1
page=$2
status=0
fail() {
  echo "$*"
  status=1
}

for guide in README.TXT LIESMICH.TXT; do
  file=$source_dir/$guide
  [ -s "$file" ] || { fail "$guide is missing or empty"; continue; }
  if grep -q $'\r' "$file"; then fail "$guide has CR line ends"; fi
  [ -z "$(tail -c 1 "$file")" ] || fail "$guide does not end with a line end"
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$guide is not valid UTF-8"
  # Characters, not bytes, are counted.
  line_number=0
  while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    [ ${#line} -le 79 ] || fail "$guide:$line_number is ${#line} characters long"
  done < "$file"
  # Every long option the manual page describes, the guide describes too.
  for option in $(grep -o '\\-\\-[a-z]\(\\-\|[a-z]\)*' "$page" | sed 's/\\//g; s/^--//' | sort -u); do
    grep -q -- "--$option\b" "$file" || fail "$guide does not name --$option"
  done
done

if LC_ALL=C grep -q -P '[^\x00-\x7F]' "$source_dir/README.TXT"; then
  fail "README.TXT holds bytes beyond ASCII:"
  LC_ALL=C grep -n -P '[^\x00-\x7F]' "$source_dir/README.TXT"
fi
# Written in UTF-8, so "für" is the bytes c3 bc, not a code page byte.
grep -q 'für' "$source_dir/LIESMICH.TXT" || fail "LIESMICH.TXT does not hold \"für\" in UTF-8"
exit $status
