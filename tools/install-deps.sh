#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the system.
# Idempotent: packages already present are skipped.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 libsqlite3-dev
  libicu-dev
  python3
  clang libclang-rt-14-dev clang-format lld
  locales-all
  libpng-dev libpixman-1-dev python3-pil
  libjpeg62-turbo-dev libjpeg-turbo-progs libgif-dev giflib-tools
  libfreetype-dev fonts-liberation2 fonts-urw-base35 python3-fonttools libcairo2-dev
  libpango1.0-dev gnumeric
  imagemagick netpbm ghostscript t1utils libwmf-bin sox iproute2 strace util-linux procps
  mtools crudini
  libssl-dev openssl tshark
  libsodium-dev libargon2-dev python3-argon2
  postgresql libpq-dev
  libsdl2-dev libx11-dev xvfb xdotool xclip x11-utils x11-apps x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
