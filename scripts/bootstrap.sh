#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. This list is the one
# place where the project's dependencies are named.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config   # toolchain (g++ is the default compiler)
  python3                                        # the layering check
  clang-format                                   # the format check
  clang libclang-rt-14-dev                       # second compiler, libFuzzer and sanitizers
  libgtest-dev libgmock-dev libbenchmark-dev     # tests and benchmarks
  libasio-dev                                    # event loops, sockets, serial ports
  libsqlite3-dev                                 # configuration database
  qt6-base-dev fonts-dejavu-core                 # user interfaces (Qt 6 Widgets), their test font
  file lintian systemd                           # the Debian packages: CPack's dependency scan,
                                                 # their check, systemd-analyze for the unit
  xvfb openbox x11-utils                         # the UI tests on a real desktop (Xvfb, xprop)
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
