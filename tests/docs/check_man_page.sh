#!/usr/bin/env bash
# The manual page formats without a single warning and has the usual
# sections.
set -euo pipefail
page=$1
command -v groff >/dev/null || { echo "groff is missing (package groff-base)"; exit 1; }
command -v man >/dev/null || { echo "man is missing (package man-db)"; exit 1; }

warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man warns about $page:"
  echo "$warnings"
  exit 1
fi

status=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
  if ! grep -qx "\.SH \"\?$section\"\?" "$page"; then
    echo "$page has no section $section"
    status=1
  fi
done
# The conversion's form in the SYNOPSIS shows the preview's options, which go
# with a conversion as well as with --view.
conversion=$(sed -n '/^\.SH SYNOPSIS/,/^\.I PICTURE$/p' "$page")
if ! grep -q '^\.I PICTURE$' <<<"$conversion"; then
  echo "$page: the SYNOPSIS has no conversion form ending in PICTURE"
  status=1
fi
for option in '\\-\\-preview$' '\\-\\-preview\\-size$'; do
  if ! grep -q "$option" <<<"$conversion"; then
    echo "$page: the SYNOPSIS of a conversion lacks $(sed 's/\\//g; s/\$$//' <<<"$option")"
    status=1
  fi
done
# Words run together (a .BR line with text after its two arguments loses the
# blanks between all of them) show as one long word on the page.
long=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b | tr -s ' \t' '\n\n' |
  grep -v / | awk 'length($0) >= 28' || true)
if [ -n "$long" ]; then
  echo "$page has words that run together:"
  echo "$long"
  status=1
fi
if grep -q '@[A-Z_]*@' "$page"; then
  echo "$page still holds a placeholder:"
  grep -n '@[A-Z_]*@' "$page"
  status=1
fi
exit $status
