#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build (and, with --test, to test) QuillStreak:
# Debian packages and the page's npm packages. Safe to run again: it only adds what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(build-essential cmake ninja-build pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev nlohmann-json3-dev googletest libgtest-dev libbenchmark-dev nodejs npm fonts-noto-color-emoji)
test_packages=(xvfb xauth chromium libreoffice-writer-nogui poppler-utils brotli xdotool
  clang libclang-rt-14-dev imagemagick fonts-dejavu-core pulseaudio pulseaudio-utils stress-ng)

packages=("${build_packages[@]}")
[[ "${1:-}" == "--test" ]] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  # node and npm may come from outside Debian; only ask apt for them when they are absent.
  if [[ "$p" == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ "$p" == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)); then
  echo "QuillStreak's page build needs Node.js 20.19 or newer; this machine has $(node --version 2>/dev/null || echo none)." >&2
  exit 1
fi

# The page's packages, exactly as locked; again only when the lock changed since the last install.
stamp=ui/node_modules/.quillstreak-lock
if [[ ! -f "$stamp" ]] || ! cmp -s ui/package-lock.json "$stamp"; then
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  cp ui/package-lock.json "$stamp"
fi
