#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libcairo2-dev libx11-dev libxext-dev libxfixes-dev libxdamage-dev libfontconfig-dev libfreetype-dev
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev
  xvfb xdotool xclip imagemagick x11-apps x11-utils openbox fluxbox i3-wm ibus ibus-m17n m17n-db
  fonts-dejavu-core fonts-liberation2
  desktop-file-utils appstream dpkg-dev file lintian x11-xkb-utils x11-xserver-utils
  libdbus-1-dev dbus-daemon at-spi2-core python3-pyatspi
  stress-ng
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
