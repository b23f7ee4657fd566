#!/usr/bin/env bash
# Installs the Debian packages Pikoran needs to build, run and test, but only
# those that are missing, so a second run costs nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins libgl-dev libpulse-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick sox pulseaudio pulseaudio-utils libxcb1-dev
  orca speech-dispatcher ibus ibus-anthy fcitx5 fcitx5-anthy fcitx5-frontend-qt6
  pipewire pipewire-pulse wireplumber dbus libxcb-xtest0-dev linux-perf valgrind strace libxcb-damage0-dev
  desktop-file-utils appstream dpkg-dev file procps librsvg2-bin lintian
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  fuse3 libfuse3-dev
  python3 wamerican-small wamerican wamerican-large wamerican-huge mecab-ipadic
  wordnet-base edict kanjidic espeak-ng qt6-translations-l10n
  libx11-6 util-linux
  debhelper mmdebstrap openbox x11-utils qt6-wayland sway wtype autopkgtest
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
