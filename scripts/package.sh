#!/usr/bin/env bash
# Builds the Debian package build/vendra_<version>-<release>_<arch>.deb and
# checks it: the desktop entry with desktop-file-validate, the AppStream
# metainfo with appstreamcli, the package with lintian. Installs what it needs
# (the build's packages, the icon renderer and the three checkers).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
packages=(dpkg-dev librsvg2-bin desktop-file-utils appstream lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target vendra vendra-cli help_file package_files
rm -f build/vendra_*.deb
(cd build && cpack -G DEB)

status=0
echo "== desktop-file-validate"
desktop-file-validate packaging/org.vendra.Vendra.desktop || status=1
echo "== appstreamcli validate"
appstreamcli validate --no-net build/package/org.vendra.Vendra.metainfo.xml || status=1
echo "== lintian"
lintian --fail-on error build/vendra_*.deb || status=1
exit $status
