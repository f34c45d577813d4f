#!/usr/bin/env bash
# Builds the Qt-free core (codec, document, platform, registry, settings, zuvconv) with char
# unsigned and runs its tests: every byte of a document must be read as unsigned whatever char is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-unsigned -DZUV_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS=-funsigned-char
ctest --test-dir build-unsigned --output-on-failure --timeout 900 -j"$(nproc)"
