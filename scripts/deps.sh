# Installs the Debian packages the build needs when any is missing, and
# configures the one build folder scripts/test and scripts/run share.
# Sourced by scripts/test and scripts/run. The database engine is the
# distribution's SQLite (libsqlite3-dev); sqlcipher, the command-line tool of
# the encryption library whose file format encrypted databases keep, is there
# for the tests only, which check the format against it. xdg-utils gives
# xdg-email, through which the program hands a mail to the desktop's mail
# program (the tests drive the real one behind a stand-in mail program).
pelikor_packages=(build-essential cmake ninja-build mold pkg-config libsqlite3-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libwmf-dev libseccomp-dev fonts-urw-base35
  fonts-liberation libgl-dev libbenchmark-dev poppler-utils
  libreoffice-calc-nogui libreoffice-writer-nogui
  sqlcipher xdg-utils)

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

# Configures the build folder $1 (once; later builds re-run CMake by
# themselves when a CMakeLists.txt changes). Both scripts use the same
# options, so neither rebuilds what the other built.
pelikor_configure() {
  local build=$1
  [ -f "$build/build.ninja" ] && [ -f "$build/CMakeCache.txt" ] && return 0
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELIKOR_BUILD_TESTS=ON -DPELIKOR_BUILD_BENCH=ON >/dev/null
}
