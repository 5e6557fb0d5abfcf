#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
set -euo pipefail
PKGS=(
  build-essential cmake clang libclang-rt-14-dev
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc qt6-qpa-plugins
  libsqlite3-dev sqlite3 libxlsxwriter-dev libssl-dev
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  libbenchmark-dev rapidjson-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
