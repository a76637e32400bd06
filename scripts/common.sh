# Shared by scripts/play and scripts/test: package installation and the build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "Installing packages needs root or sudo: $*" >&2; exit 1
  fi
}

# Installs whatever of scripts/packages.txt is missing (Debian 12).
install_packages() {
  local missing=()
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$ROOT/scripts/packages.txt"
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# build_tree DIR [--target T] [--preset P] CMAKE_ARGS...: configures and builds DIR (everything,
# or T), from a configure preset of CMakePresets.json when given.
build_tree() {
  local dir="$1"; shift
  local target=() preset=()
  if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
  if [ "${1:-}" = "--preset" ]; then preset=(--preset "$2"); shift 2; fi
  (cd "$ROOT" && cmake "${preset[@]}" -S "$ROOT" -B "$dir" "$@" >/dev/null)
  cmake --build "$dir" -j "$JOBS" "${target[@]}"
}
