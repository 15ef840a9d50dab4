#!/bin/sh
# Installs the Debian packages of tools/deps.txt (or of the list given) that are missing.
# Runs apt-get through sudo when we are not root.
set -eu
here=$(dirname "$0")
missing=""
list=${1:-$here/deps.txt}
for pkg in $(grep -v '^#' "$list"); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
