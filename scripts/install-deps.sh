#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and benchmark Vela Distortion.
# Only packages that are missing are installed; runs apt-get through sudo when not root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source lv2-dev
    libsqlite3-dev libmbedtls-dev picojson-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth x11-utils xdotool fonts-dejavu-core openbox jalv jackd2
    lilv-utils sox openssl python3 valgrind
    python3-numpy python3-matplotlib libebur128-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All build dependencies are installed."
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
