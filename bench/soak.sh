#!/usr/bin/env bash
# The long soak: builds soak_long (optimised, the default preset) and runs it.
#   bench/soak.sh [steps (default 1e8) [seed (default 1)]]
# Prints the steps run, the worst relative drift of the sum of squared speeds,
# the worst speed and the time taken; exits non-zero if any rule broke.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target soak_long >/dev/null

echo "machine       $(uname -m), $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"
exec build/default/tests/soak/soak_long "$@"
