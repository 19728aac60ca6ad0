#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the tests and
# the benchmarks need. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev
  libsqlite3-dev
  # The office documents of the import and export: .xlsx/.ods/.docx zip
  # containers by libzip; the tests check the documents with independent
  # readers (unzip, xmllint, sqlite3).
  libzip-dev unzip libxml2-utils sqlite3
  # The printer tests read the PDF files they write (pdftotext, pdftoppm).
  poppler-utils
  # The faces the program draws in (the face table in src/language/fonts.cpp).
  fonts-liberation2 fonts-dejavu-core culmus
  # Chinese, Japanese and Korean (the CJK faces of src/language/fonts.cpp).
  fonts-noto-cjk
  # Look-alikes an ordinary desktop has: with them present, a face the
  # program names but gets swapped by fontconfig shows in the tests at once.
  fonts-urw-base35 fonts-noto-core
  xvfb openbox qt6-qpa-plugins libxcb-cursor0 libxcb1-dev
  # Trying the built program at an X display by hand: xdotool types and
  # clicks, xwd takes the screen and netpbm turns it into a PNG.
  xdotool x11-apps netpbm
  # The benchmarks' peers (bench/peers.sh): two plain-text accounting tools
  # that read the household as a journal and as CSV, and GNU time, which
  # times their whole processes and their peak memory.
  ledger hledger time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
