#!/usr/bin/env bash
# Installs what is needed, builds, creates the database with its demonstration
# data and starts Vendra (under a virtual display when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cmake --build build --target demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/vendra
fi
exec build/bin/vendra
