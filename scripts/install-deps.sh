#!/usr/bin/env bash
# Installs the Debian packages Kestrine needs to build and play
# (scripts/install-deps.sh), or to build and run the tests as well
# (scripts/install-deps.sh --tests). Only missing packages reach apt-get, so a
# prepared machine never touches the network.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libutfcpp-dev
  zlib1g-dev
  libarchive-dev
  libzip-dev
  libsndfile1-dev
  libstb-dev
  libwebp-dev
  libpng-dev
  libjpeg62-turbo-dev
  libgif-dev
  libsamplerate0-dev
  libshine-dev
  libstb-dev
  fonts-dejavu-core
  libsdl2-dev
  libegl-dev
  libgl-dev
  libegl-mesa0
  libgl1-mesa-dri
  libtinyxml2-dev
  libstb-dev
  unzip
  libimgui-dev
  libfreetype-dev
  libfontconfig-dev
  fonts-roboto-unhinted
  fonts-font-awesome
  fonts-droid-fallback
  xvfb
  xauth
  # Physics, networking and web services.
  libbox2d-dev
  libenet-dev
  libcurl4-openssl-dev
  rapidjson-dev
  libcpp-httplib-dev
  # The MCP protocol library's JSON, whose ordered objects are its wire format.
  nlohmann-json3-dev
  # The editor: the desktop's colour scheme through GIO, the account's token
  # in the Secret Service.
  libglib2.0-dev
  libsecret-1-dev
  libx11-dev
  # Signing exported games: detached OpenPGP signatures.
  gnupg
)
# The sanitized tree of the tests and fuzz targets (scripts/build-test-tree.sh):
# clang with libFuzzer and the sanitizer runtimes, llvm's symbolizer for
# their reports, and its linker.
TEST_PACKAGES=(
  clang-16
  libclang-rt-16-dev
  llvm-16
  lld-16
  # The editor's tests: a keyring on a private session bus, and input and
  # pictures of a virtual display.
  gnome-keyring
  dbus
  xdotool
)
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
  # The MCP tests' official client and conformance suite come from npm
  # (tests/mcp/package.json) and run on the Node 22 it installs; Debian's npm
  # only where no npm is installed.
  if ! command -v npm >/dev/null; then
    PACKAGES+=(npm)
  fi
fi

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
