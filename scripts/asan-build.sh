#!/usr/bin/env bash
# Configures and builds ./build-asan: everything with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, plus the fuzz programs. Used by sanitize.sh and fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS=-O1 -DZV_FUZZ=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
