# Installs the Debian packages the project needs, when any is missing.
# Sourced by ./play and ./check.

MW_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev \
libbenchmark-dev clang libclang-rt-14-dev libfreetype-dev fonts-dejavu-core \
libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libenet-dev xdg-utils xvfb xdotool wmctrl imagemagick openbox \
x11-utils x11-xserver-utils"

mw_missing_packages() {
    local missing="" p
    for p in $MW_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

mw_install_deps() {
    local missing
    missing=$(mw_missing_packages)
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $missing && return 0
        fi
        echo "Cannot install packages as this user. Run as root:" >&2
        echo "  apt-get update && apt-get install -y$missing" >&2
        return 1
    fi
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing || {
        echo "Installing packages failed. Run: apt-get update && apt-get install -y$missing" >&2
        return 1
    }
}
