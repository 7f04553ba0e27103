#!/usr/bin/env bash
# Installs the Debian packages Vendra builds and runs with; does nothing when
# they are all present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils
  # the server tests start a Firebird server of their own from this package
  firebird3.0-server
  libpcre2-dev
  # the catalogue server is reached over ODBC through the FreeTDS driver
  unixodbc unixodbc-dev tdsodbc
  fonts-dejavu-core xvfb xauth
  # the export tests read the written files back with these; the catalogue
  # server tests read a SQLite file through the SQLite ODBC driver
  python3 python3-xlrd unrtf poppler-utils libsqliteodbc
  # setpriv: the companion's tests run it as a user without privileges
  util-linux
  # chmcmd compiles the help file, xchm shows it, the tests list it with
  # libchm-bin's readers
  fp-utils xchm libchm-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
