#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# and nothing when they are all present. Uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libasound2-plugins alsa-utils
  libfftw3-dev libsndfile1-dev libmpg123-dev libsoxr-dev libsodium-dev
  libespeak-ng-dev espeak-ng
  pulseaudio pulseaudio-utils sox lame
  libspandsp-dev multimon-ng
  clang
  libclang-rt-14-dev
  libmicrohttpd-dev nlohmann-json3-dev
  chromium chromium-driver python3-selenium
  liblinphone-dev sip-tester baresip-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
