#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Safe to run again:
# it only installs what is missing.
set -eu
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages="cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-i686 wine wine32:i386 xvfb xauth locales fonts-noto-cjk
  imagemagick netpbm liblnk-utils libpixman-1-dev icoutils libxml2-utils binutils x11-utils
  xorriso libtomlplusplus-dev osslsigncode
  clang libclang-rt-14-dev libmagick++-dev python3-fusepy libwebp-dev libgif-dev zlib1g-dev webp time"
missing=
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi

# Wine reports code page 932 only when this locale exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen ja_JP.UTF-8 >/dev/null
fi
