#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: when everything is present it does nothing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config make lld
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libsdl2-dev libimgui-dev libxi-dev
  libpixman-1-dev libcairo2-dev
  libpng-dev libjpeg-dev libwebp-dev libgif-dev libtiff-dev libstb-dev
  libfreetype-dev libfontconfig-dev
  libpolyclipping-dev libpugixml-dev zlib1g-dev
  librsvg2-bin adwaita-icon-theme tango-icon-theme
  fonts-dejavu-core
  # Faces of every outline format the font tests go through: OpenType CFF and
  # Type 1 (urw-base35), and a collection of two faces (wqy-microhei, .ttc).
  fonts-urw-base35 fonts-wqy-microhei
  xvfb xauth xdotool imagemagick x11-utils xclip wl-clipboard
  zenity poppler-utils clang libclang-rt-14-dev
  librsvg2-bin libxml2-utils xdg-utils
  pngcheck apngdis
  libvips-tools
  libtbb-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
