#!/usr/bin/env bash
# The second check of CI: builds ./build-asan (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer, leaks reported), runs the whole test suite there, then every fuzz program
# for a short time (ZV_FUZZ_SECONDS, default 20 s each).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/asan-build.sh
source scripts/sanitizer-env.sh
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 1200
bash scripts/fuzz.sh "${ZV_FUZZ_SECONDS:-20}"
