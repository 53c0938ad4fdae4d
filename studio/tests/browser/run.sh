#!/bin/sh
# Runs the browser tests, or skips them (exit 77) when Node.js or the
# system's Chromium is missing (.ci/run installs both). playwright-core is
# installed here from the lock file when it is missing, as web/build.sh
# installs the page's packages; without npm, or offline, the tests are
# skipped.
cd "$(dirname "$0")" || exit 1
command -v node >/dev/null || { echo "skipped: node is not installed"; exit 77; }
if [ -z "$KANTEL_CHROMIUM" ]; then
  KANTEL_CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
fi
[ -n "$KANTEL_CHROMIUM" ] || { echo "skipped: no chromium on PATH (apt-get install chromium)"; exit 77; }
if [ ! -f node_modules/playwright-core/package.json ]; then
  command -v npm >/dev/null ||
    { echo "skipped: playwright-core missing and npm is not installed (npm ci in $(pwd))"; exit 77; }
  npm ci --no-audit --no-fund >npm-ci.log 2>&1 ||
    { echo "skipped: playwright-core missing and npm ci failed in $(pwd):"; tail -n 5 npm-ci.log; exit 77; }
  rm -f npm-ci.log
fi
export KANTEL_CHROMIUM
exec node --test --test-concurrency=1 studio.test.mjs
