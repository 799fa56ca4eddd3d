#!/usr/bin/env bash
# Installs what is needed, builds, and writes the Debian package
# build/zc4160-station_<version>_<arch>.deb with CPack.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
(cd build && cpack -G DEB)
