#!/usr/bin/env bash
# ESLint on the review page's script, as ctest runs it:
#   run.sh WORKDIR SCRIPT...
# Skipped (status 77) when node or npm is missing. ESLint is installed with
# npm ci from the committed lock into WORKDIR, a folder of the build, once
# and again whenever the lock changes; the settings (eslint.config.mjs) are
# copied beside it. Every finding fails the test, warnings too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$1
shift
# A program is there when the path bash finds for it can be run: bash also
# names a file of that name that cannot.
found() { [ -x "$(command -v "$1" 2>/dev/null)" ]; }
if ! found node || ! found npm; then
  echo "node or npm not found: ESLint on the review page's script is skipped"
  exit 77
fi
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -x "$work/node_modules/.bin/eslint" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here/eslint.config.mjs" "$work/"
# Each file is linted from its own folder, so that ESLint takes it whatever
# folder holds the settings. PREFIX names the files in what is said.
lint() {
  (cd "$(dirname "$1")" &&
    "$work/node_modules/.bin/eslint" --no-config-lookup --config "$work/eslint.config.mjs" \
      --max-warnings 0 "${@:2}" "$(basename "$1")")
}
# The settings first: on faults.js they find exactly the faults it marks.
found=$(lint "$here/faults.js" --format json || true)
want=$(grep -n 'finds: ' "$here/faults.js" | sed 's/^\([0-9]*\):.*finds: \([a-z-]*\).*/\1 \2/')
got=$(node -e 'for (const f of JSON.parse(require("fs").readFileSync(0, "utf8")))
  for (const m of f.messages) console.log(m.line + " " + (m.ruleId || m.message));' <<<"$found")
if [ "$got" != "$want" ]; then
  echo "ESLint's settings do not find the faults of faults.js as marked:"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
for script in "$@"; do
  lint "$script"
done
echo "ESLint: no findings in $*"
