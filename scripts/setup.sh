#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the window need
# (emscripten, node, Google Test's sources and chromium for the browser edition;
# debhelper, dh-python, lintian and appstream for the Debian packages).
# Idempotent, and quiet when everything is already there.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libpng-dev zlib1g-dev nlohmann-json3-dev libx11-dev
  libcairo2-dev fonts-dejavu-core poppler-utils
  libgtest-dev libbenchmark-dev
  console-setup-linux xvfb xauth xdotool
  dpkg-dev debhelper dh-python fakeroot lintian appstream libglib2.0-bin
  groff-base man-db desktop-file-utils shared-mime-info file
  python3 python3-dev pybind11-dev python3-venv python3-setuptools python3-wheel python3-pip
  python3-numpy python3-pandas python3-matplotlib mypy locales
  emscripten nodejs googletest chromium
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
