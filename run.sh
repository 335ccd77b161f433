#!/usr/bin/env bash
# Builds the editor and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target wqrn >/dev/null
exec build/wqrn "$@"
