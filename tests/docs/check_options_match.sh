#!/usr/bin/env bash
# The manual page describes exactly the options the program's --help lists,
# with their short forms.
set -euo pipefail
program=$1
page=$2
help=$("$program" --help)
status=0

help_long=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sed 's/^--//' | sort -u)
page_long=$(grep -o '\\-\\-[a-z]\(\\-\|[a-z]\)*' "$page" | sed 's/\\//g; s/^--//' | sort -u)
for option in $help_long; do
  grep -qx "$option" <<<"$page_long" || { echo "the manual page lacks --$option"; status=1; }
done
for option in $page_long; do
  grep -qx "$option" <<<"$help_long" ||
    { echo "the manual page describes --$option, which --help does not list"; status=1; }
done
# "-o, --output FILE" in the help: the page names -o beside --output.
while read -r short long; do
  grep -q "^\.B[IR]* \\\\-${short#-} .*\\\\-\\\\-${long#--}" "$page" ||
    { echo "the manual page does not give $short beside $long"; status=1; }
done < <(grep -o -- '^ *-[A-Za-z], --[a-z-]*' <<<"$help" | tr -d ',')
exit $status
