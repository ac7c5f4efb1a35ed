#!/usr/bin/env bash
# Installs what is missing, builds, writes the sample database sample/cars.mdb
# and starts the editor in that folder (the program opens ./cars.mdb).
# Set CARS_SAMPLE=numeric for the variant without a "Type" field.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p sample
variant=${CARS_SAMPLE:-standard}
if [ ! -f sample/cars.mdb ] || [ "${CARS_SAMPLE_FRESH:-0}" = 1 ]; then
  build/tools/makecars --variant "$variant" sample/cars.mdb
fi
cd sample
exec ../build/src/main/cars-editor
