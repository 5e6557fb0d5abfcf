#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; further sets by
# name: "bench" (Google Benchmark), "fuzz" (clang and its sanitizer runtime), "format"
# (clang-format), "complexity" (pmccabe). Version-free names, so one list serves Debian 12 and 13.
set -euo pipefail
PKGS=(
  build-essential cmake
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc qt6-qpa-plugins
  libsqlite3-dev sqlite3 libxlsxwriter-dev libssl-dev
  unixodbc unixodbc-dev tdsodbc libsqliteodbc
  unzip fonts-dejavu-core fonts-dejavu-extra xvfb
)
for set in "$@"; do
  case "$set" in
    bench) PKGS+=(libbenchmark-dev rapidjson-dev) ;;
    fuzz) PKGS+=(clang libclang-rt-dev) ;;
    format) PKGS+=(clang-format) ;;
    complexity) PKGS+=(pmccabe) ;;
    *) echo "install-deps.sh: unknown set \"$set\" (bench, fuzz, format, complexity)" >&2; exit 2 ;;
  esac
done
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
