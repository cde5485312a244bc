#!/usr/bin/env bash
# Fetches the two icon fonts the interface embeds (npm package
# @phosphor-icons/web@2.1.1) into the build tree and checks them byte for byte.
# Idempotent: nothing is fetched when both files are already there and intact.
set -euo pipefail

dest=${1:-build/icon-fonts}
mkdir -p "$dest"

declare -A want=(
  [Phosphor.ttf]=06b91e022b7ee899a63efced879392a74f0bacbda54e4467e9f663220d173a10
  [Phosphor-Fill.ttf]=a53f5d2630cab5e3b7536ecb9d69d71519a2190298c22b1f8d770dd37bc2940a
)

intact() {
  for f in "${!want[@]}"; do
    [[ -f "$dest/$f" ]] || return 1
    [[ "$(sha256sum "$dest/$f" | cut -d' ' -f1)" == "${want[$f]}" ]] || return 1
  done
}
intact && exit 0

if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent @phosphor-icons/web@2.1.1 >/dev/null)
tar -xzf "$work"/phosphor-icons-web-2.1.1.tgz -C "$work" \
  package/src/regular/Phosphor.ttf package/src/fill/Phosphor-Fill.ttf
cp "$work/package/src/regular/Phosphor.ttf" "$work/package/src/fill/Phosphor-Fill.ttf" "$dest/"
intact || { echo "fetch-icon-fonts: the fetched fonts do not match their checksums" >&2; exit 1; }
echo "fetch-icon-fonts: icon fonts in $dest"
