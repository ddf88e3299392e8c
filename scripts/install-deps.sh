#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; does nothing when all are present.
set -euo pipefail
# clang-19 builds the sanitizer and fuzz targets: clang-14's LeakSanitizer crashes at exit on a
# GLib event loop's thread-local data (a garbage DTLS range), which 19 reads correctly.
pkgs=(build-essential cmake ninja-build ccache clang-19 libclang-rt-19-dev clang-tidy clang-format pkg-config git
      libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libssl-dev libcurl4-openssl-dev
      nlohmann-json3-dev libhidapi-dev libsqlite3-dev libcpp-httplib-dev
      qt6-base-dev qt6-serialport-dev qt6-translations-l10n libgl1-mesa-dev xvfb xauth fonts-wqy-microhei)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
