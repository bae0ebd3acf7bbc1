#!/usr/bin/env bash
# The man pages render without a single warning (groff -man -ww) and hold the
# sections a reader looks for. Status 77 (skipped) where groff is missing.
set -euo pipefail
folder="$1" version="$2"
command -v groff >/dev/null || { echo "groff is missing: skipped"; exit 77; }
status=0
for page in vpscan vpscan-check-proof rcrdtable; do
  file="$folder/$page.1"
  warnings=$(groff -man -ww -z "$file" 2>&1) || { echo "$page.1: groff failed"; status=1; }
  if [ -n "$warnings" ]; then
    echo "$page.1: groff warns:"; echo "$warnings"; status=1
  fi
  text=$(groff -man -Tutf8 -P-cbou "$file" 2>/dev/null)
  # What groff does not warn about but a reader trips on: a blank before a
  # semicolon or a closing point (a font change left at a line's start), a
  # quote escaped twice, a sentence end inside a list of alternatives.
  if glitches=$(grep -nE ' ;| \.( |$)|\\"|\.  or ' <<<"$text"); then
    echo "$page.1 renders badly:"; echo "$glitches"; status=1
  fi
  grep -q "Qavrin research toolkit $version" <<<"$text" || { echo "$page.1: not of version $version"; status=1; }
  for section in NAME SYNOPSIS DESCRIPTION OUTPUT "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
    grep -q "^$section" <<<"$text" || { echo "$page.1: no $section section"; status=1; }
  done
done
exit $status
