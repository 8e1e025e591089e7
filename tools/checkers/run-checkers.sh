#!/usr/bin/env bash
# Runs the two standard VST3 checkers on the built bundle: Steinberg's
# validator with its extended tests, and pluginval at strictness 10 with its
# editor tests in a virtual X display. Fails when either fails.
#
# The checkers live beside the clone (../shared/tools/vst3-checkers, or
# $ORVANTA_CHECKERS); the plug-in needs its product folder with the default
# bank, as setup.sh makes it.
set -euo pipefail
cd "$(dirname "$0")/../.."

checkers="${ORVANTA_CHECKERS:-../shared/tools/vst3-checkers}"
bundle="build/Orvanta_artefacts/Release/VST3/Orvanta.vst3"

echo "== Steinberg's validator"
"$checkers/validator" -e "$bundle"

echo "== pluginval"
xvfb-run -a "$checkers/pluginval" --strictness-level 10 --validate "$bundle"
