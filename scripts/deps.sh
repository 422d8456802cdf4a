# Installs the Debian packages the build needs when any is missing.
# Sourced by scripts/test and scripts/run.
pelikor_packages=(build-essential cmake ninja-build pkg-config libsqlcipher-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  fonts-liberation libgl-dev libbenchmark-dev poppler-utils
  libreoffice-calc-nogui libreoffice-writer-nogui)

pelikor_install_deps() {
  local missing=()
  for p in "${pelikor_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Instaluję brakujące pakiety: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
