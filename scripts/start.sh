#!/usr/bin/env bash
# Installs what is missing, builds, and starts the designer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build" > "$root/build.log" 2>&1 || { tail -n 40 "$root/build.log"; exit 1; }
exec "$root/build/bin/tessaloom" "$@"
