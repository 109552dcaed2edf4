#!/usr/bin/env bash
# Makes KESTREL.gpkg, the Kestrel Vale network as a city's GIS keeps it: a
# layer "pipes" (the lines of KESTREL.geojson with their fields) and a layer
# "manholes" (the points of KESTREL-manholes.csv: ID, rim, in WGS 84 / UTM
# zone 33N as the pipes are). Needs GDAL's ogr2ogr (gdal-bin). Run it from
# anywhere; it writes beside itself, replacing the GeoPackage only when the
# new one is whole.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ogr2ogr -f GPKG -nln pipes -nlt PROMOTE_TO_MULTI "$work/KESTREL.gpkg" KESTREL.geojson
ogr2ogr -f GPKG -update -nln manholes -a_srs EPSG:32633 \
  -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES \
  "$work/KESTREL.gpkg" KESTREL-manholes.csv
mv "$work/KESTREL.gpkg" KESTREL.gpkg
ogrinfo -ro -so KESTREL.gpkg
