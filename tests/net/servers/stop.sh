#!/usr/bin/env bash
# Stops the servers start.sh brought up in DIR and removes their state.
set -uo pipefail
dir="${1:?usage: stop.sh DIR}"
[ -d "$dir" ] || exit 0
state="$dir"
[ -L "$dir/state" ] && state="$(readlink -f "$dir/state")"
if [ -f "$state/postfix/etc/main.cf" ]; then
    postfix -c "$state/postfix/etc" abort >/dev/null 2>&1
fi
pidfile="$state/dovecot/run/master.pid"
if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
fi
if [ "$state" != "$dir" ]; then
    rm -rf "$state"
fi
rm -f "$dir/servers.env"
exit 0
