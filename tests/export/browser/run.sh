#!/usr/bin/env bash
# The browser test of the review page, as ctest runs it:
#   run.sh WORKDIR GRAVO_EXPORT [--big DATAFILE] DATAFILE...
# Skipped (status 77) when node or Chromium is missing. puppeteer-core is
# installed with npm ci from the committed lock into WORKDIR, a folder of the
# build, once and again whenever the lock changes; the pages and screenshots
# stay there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$1
shift
# A program is there when the path bash finds for it can be run: bash also
# names a file of that name that cannot.
found() { [ -x "$(command -v "$1" 2>/dev/null)" ]; }
chromium=""
for c in chromium chromium-browser; do
  if found "$c"; then
    chromium=$(command -v "$c")
    break
  fi
done
if ! found node || ! found npm || [ -z "$chromium" ]; then
  echo "node, npm or chromium not found: the browser test is skipped"
  exit 77
fi
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH="$work/node_modules" exec node "$here/review_test.js" "$1" "$work" "$chromium" "${@:2}"
