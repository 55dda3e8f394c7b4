#!/usr/bin/env bash
# KivMail's two commands:
#   ./kivmail.sh run [ARGS...]   install what is missing, build, and start KivMail
#   ./kivmail.sh test            install what is missing, build, and run every test
#   ./kivmail.sh build           install what is missing and build (used by bench/run)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KIVMAIL_BUILD_DIR:-$here/build}"

install_missing_packages() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$here/scripts/packages.txt" | grep -v '^\s*$')
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # The test mail servers run as private instances: keep the system's own copies unconfigured and stopped.
    echo "postfix postfix/main_mailer_type select No configuration" | $sudo debconf-set-selections
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    if printf '%s\n' "${missing[@]}" | grep -qx dovecot-core; then
        $sudo systemctl disable --now dovecot.service dovecot.socket >/dev/null 2>&1 ||
            $sudo service dovecot stop >/dev/null 2>&1 || true
    fi
}

configure_and_build() {
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
}

case "${1:-}" in
run)
    shift
    install_missing_packages
    configure_and_build
    exec "$build/src/kivmail" "$@"
    ;;
build)
    install_missing_packages
    configure_and_build
    ;;
test)
    install_missing_packages
    configure_and_build
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
    ;;
*)
    echo "usage: $0 run [ARGS...] | test | build" >&2
    exit 2
    ;;
esac
