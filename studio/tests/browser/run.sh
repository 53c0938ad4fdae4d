#!/bin/sh
# Runs the browser tests, or skips them (exit 77) when Node.js, the system's
# Chromium or playwright-core is missing. .ci/run installs all three.
cd "$(dirname "$0")" || exit 1
command -v node >/dev/null || { echo "skipped: node is not installed"; exit 77; }
if [ -z "$KANTEL_CHROMIUM" ]; then
  KANTEL_CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
fi
[ -n "$KANTEL_CHROMIUM" ] || { echo "skipped: no chromium on PATH (apt-get install chromium)"; exit 77; }
[ -f node_modules/playwright-core/package.json ] ||
  { echo "skipped: playwright-core missing (npm ci in $(pwd))"; exit 77; }
export KANTEL_CHROMIUM
exec node --test --test-concurrency=1 studio.test.mjs
