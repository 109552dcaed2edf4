#!/usr/bin/env bash
# Draws docs/kestrel.svg, the picture of the guide's GeoPackage section: the
# Kestrel Vale GeoPackage of examples/ imported with its manholes layer and
# drawn by gravo-export as the plan to scale, in the colours and widths the
# GeoPackage's QGIS style gives its layers (QGIS itself is not needed).
#
#   docs/make-kestrel-picture.sh [BUILD]     (BUILD: the build folder, default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/gravo-import" --units 22222 --title "KESTREL VALE" --manholes-layer manholes -o KESTREL.DAT \
  "$root/examples/KESTREL.gpkg"
"$build/gravo-export" --names KESTREL.DAT.names.csv --svg KESTREL.svg KESTREL.DAT >/dev/null
mv KESTREL.svg "$root/docs/kestrel.svg"
echo "docs/kestrel.svg drawn"
