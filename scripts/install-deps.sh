#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Installs only what is missing, so a second run costs no network access.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config ccache
          qt6-base-dev libsqlite3-dev sqlite3 mdbtools-dev mdbtools
          libgtest-dev fonts-wine xvfb xauth x11-apps xdotool xclip
          desktop-file-utils appstream dpkg-dev
          libpq-dev postgresql
          xfsprogs) # an XFS image with reflinks for bench/jet/jet_commit_bench
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm run the independent Access reader of the tests. A machine
# may have them from elsewhere (npm then comes inside the nodejs package).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
