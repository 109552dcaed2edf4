#!/usr/bin/env bash
# The review page's benchmark (pagebench.js): gravo-export --html of the
# growth networks, loaded in headless Chromium. Not a test and not run by
# CI: it takes minutes. From the repository's root, after building
# gravo-export:
#   bench/page/run.sh [--build build] [--export PATH] [--sizes 1000,10000,100000,1000000]
#                     [--runs 3] [--timeout 120] [--mem-limit 8G] [--chromium PATH]
# Sizes are in slots, as bench/growth.py counts them (980 conduits and 20
# outfalls in 1000 slots). puppeteer-core is the browser test's: installed
# with npm ci from tests/export/browser's lock into BUILD/browser, where
# that test keeps it, when it is not there already. The networks are kept
# in BUILD/bench/growth and the pages in BUILD/bench/page; the table goes to
# the standard output, the progress to the standard error.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build"
args=("$@")
for ((i = 0; i < ${#args[@]} - 1; i++)); do
  if [ "${args[i]}" = --build ]; then build="$(cd "${args[i + 1]}" && pwd)"; fi
done
lock="$root/tests/export/browser"
work="$build/browser"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "bench/page: node and npm are needed" >&2
  exit 1
fi
mkdir -p "$work"
if ! cmp -s "$lock/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
  cp "$lock/package.json" "$lock/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH="$work/node_modules" exec node "$here/pagebench.js" --build "$build" "$@"
