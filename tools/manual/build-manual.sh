#!/usr/bin/env bash
# Turns the manual's source into a PDF with groff (Debian's groff package:
# the ms macros, tbl for the MIDI table, preconv for UTF-8, gropdf).
# Usage: build-manual.sh <output.pdf>
set -euo pipefail
source_file="$(dirname "$0")/../../docs/manual/manual.ms"
groff -k -t -ms -Tpdf "$source_file" > "$1.tmp"
mv "$1.tmp" "$1"
