#!/usr/bin/env bash
# Passes when set-up has put the English manual, a PDF, into the product
# folder ($ORVANTA_DATA_DIR, else /opt/Orvanta).
set -euo pipefail
manual="${ORVANTA_DATA_DIR:-/opt/Orvanta}/Orvanta - Manual.pdf"
[ -f "$manual" ] || { echo "missing: $manual"; exit 1; }
[ "$(head -c 5 "$manual")" = "%PDF-" ] || { echo "not a PDF: $manual"; exit 1; }
tail -c 1024 "$manual" | grep -q '%%EOF' || { echo "PDF cut short: $manual"; exit 1; }
echo "found: $manual"
