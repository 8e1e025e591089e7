#!/usr/bin/env bash
# Sets Orvanta up on a fresh Debian 12 machine: installs the packages it
# needs, builds it in Release (plug-in, tests, render host) and installs the
# VST3 bundle into ~/.vst3 and its data into the product folder.
#
# The product folder is /opt/Orvanta, or $ORVANTA_DATA_DIR when that is set
# (a per-user install; the plug-in reads the same variable).
set -euo pipefail
cd "$(dirname "$0")"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# libcurl4-gnutls-dev: the framework's HTTP client on Linux (the update
# check); never libcurl4-openssl-dev, which conflicts with it and takes
# juce-modules-source away. groff: turns the manual into a PDF.
# fonts-dejavu-core: the editor draws with the framework's default sans-serif
# and monospaced typefaces, which a fresh machine may not have at all;
# DejaVu Sans and DejaVu Sans Mono cover the six UI languages. JUCE finds the
# font folders through /etc/fonts/fonts.conf (fontconfig-config).
# xvfb, xauth, x11-utils (xprop): the editor test opens the bundle's editor in
# a real window on a virtual display; libxtst-dev: the window tests move and
# click the display's pointer as a hand does (XTEST).
as_root apt-get update
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config \
    juce-modules-source \
    libfluidsynth3 fluid-soundfont-gm \
    fonts-dejavu-core fontconfig-config \
    libgtest-dev \
    clang libclang-rt-14-dev \
    libcurl4-gnutls-dev \
    groff \
    xvfb xauth x11-utils libxtst-dev

# What the VST3 checkers that CI runs on the bundle need at run time
# (tools/checkers): Steinberg's validator, and pluginval with its editor
# tests in a virtual X display.
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    libasound2 libflac12 libvorbisenc2 libvorbisfile3 libogg0 libpng16-16 \
    libjpeg62-turbo libfreetype6 libbrotli1 xvfb xauth fonts-dejavu-core

# Debian's bank stands in for the default bank: General MIDI sounds in bank 0,
# variations in bank 8, drum kits in bank 128.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORVANTA_DEFAULT_BANK_FILE=FluidR3_GM.sf2 \
      -DORVANTA_DEFAULT_BANK_LABEL="FluidR3 GM"
cmake --build build -j"$(nproc)"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Orvanta.vst3"
cp -R build/Orvanta_artefacts/Release/VST3/Orvanta.vst3 "$HOME/.vst3/"

data_dir="${ORVANTA_DATA_DIR:-/opt/Orvanta}"
if [ -n "${ORVANTA_DATA_DIR:-}" ]; then run=; else run=as_root; fi
$run mkdir -p "$data_dir"
$run ln -sfn /usr/share/sounds/sf2/FluidR3_GM.sf2 "$data_dir/FluidR3_GM.sf2"

# The English manual; the other languages fall back to it.
tools/manual/build-manual.sh "build/Orvanta - Manual.pdf"
$run cp "build/Orvanta - Manual.pdf" "$data_dir/Orvanta - Manual.pdf"

echo "Orvanta installed: $HOME/.vst3/Orvanta.vst3, data in $data_dir"
