# Shared by scripts/run and scripts/test: the Debian packages the game needs,
# their installation, and the build. Source it; do not run it.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the game needs to build and run. Qt Charts' CMake files need Qt OpenGL's,
# which qt6-base-dev only recommends; Qt SQL's SQLite driver is likewise only a
# recommendation of libqt6sql6.
run_packages=(cmake g++ make qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev qt6-charts-dev libqt6sql6-sqlite
              fonts-urw-base35)
# What the tests add: benchmarks are built to keep them compiling, clang and its
# runtime for the fuzzers, the desktop-file and AppStream validators, and what
# checks the package: Debian's lintian, man to render the manual page; an X server
# and xdotool to play the game whose display goes away.
test_packages=(libbenchmark-dev clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file lintian man-db
               xvfb xdotool)

# Installs the named Debian packages that are missing, and nothing when all are present.
install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]: configures a Release build in DIR and builds it.
build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
