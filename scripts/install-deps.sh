#!/usr/bin/env bash
# Installs the Debian packages Zelvanore needs to build, run and test.
# Only packages that are missing are installed; works as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-svg-dev qt6-qpa-plugins
  libgl-dev libbenchmark-dev
  # audio, CD, secrets
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libsdl2-dev libcdio-dev libcdio-paranoia-dev qtkeychain-qt6-dev
  # console tools run as child processes
  lame mp3gain mp3val
  # file associations and the playlist MIME type
  xdg-utils shared-mime-info
  # tests only
  xvfb xauth ffmpeg sox libdiscid-dev python3 python3-mutagen dbus unrtf desktop-file-utils
  # the start-up benchmark's window watcher
  libxcb1-dev
  # the sanitizer build and the fuzz programs
  clang libclang-rt-14-dev llvm
  # icons for the file-kind column and the tool bars
  adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installiere fehlende Pakete: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
