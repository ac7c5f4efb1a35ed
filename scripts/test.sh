#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The Jet engine's cross-check test also reads every fixture with the independent reader
# mdb-reader: install it into build/npm (versions pinned by its lock file) unless it is there.
cmp -s tests/data/jet/npm/package-lock.json build/npm/package-lock.json && [ -f build/npm/node_modules/mdb-reader/package.json ] || { mkdir -p build/npm && cp tests/data/jet/npm/package.json tests/data/jet/npm/package-lock.json build/npm/ && npm ci --prefix build/npm --no-audit --no-fund --loglevel=error; } || echo "mdb-reader could not be installed: the Jet cross-check test will fail." >&2
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
