#!/usr/bin/env bash
# Brings up a private Dovecot (POP3, STLS, POP3S) and Postfix (SMTP, submission with
# STARTTLS, implicit TLS) on loopback ports, with a fresh CA and server certificate.
# Usage: start.sh DIR      Writes DIR/servers.env for the tests; stop.sh DIR ends it all.
set -euo pipefail

dir="${1:?usage: start.sh DIR}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/stop.sh" "$dir" 2>/dev/null || true
rm -rf "$dir"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

domain=example.test
password='Secret-pass.1'
users=40
mail_uid=$(id -u nobody)
mail_gid=$(id -g nobody)

fail() { echo "start.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (the servers switch users)"
for tool in openssl dovecot postfix; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (see scripts/packages.txt)"
done

# The mail user and the postfix user must reach the state directory; when the build tree
# lies below a private home, keep the state in /tmp and link it from DIR.
state="$dir"
if ! runuser -u nobody -- test -x "$dir" || ! runuser -u postfix -- test -x "$dir"; then
    state="/tmp/kivmail-servers-$(printf '%s' "$dir" | md5sum | cut -c1-12)"
    rm -rf "$state"
    mkdir -m 755 "$state"
    ln -s "$state" "$dir/state"
fi

port_in_use() {
    local hex
    hex=$(printf ':%04X ' "$1")
    grep -q "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
pick_ports() {
    local attempt base p ok
    for attempt in $(seq 1 50); do
        base=$(( 20000 + (RANDOM % 4000) * 10 ))
        ok=1
        for p in $(seq "$base" $((base + 4))); do
            port_in_use "$p" && ok=0
        done
        [ $ok -eq 1 ] && { echo "$base"; return 0; }
    done
    fail "no free ports found"
}
base=$(pick_ports)
pop3_port=$base
pop3s_port=$((base + 1))
smtp_port=$((base + 2))
submission_port=$((base + 3))
smtps_port=$((base + 4))

# --- certificates -----------------------------------------------------------------------
certs="$state/certs"
mkdir -p "$certs"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KivMail Test CA" \
    -keyout "$certs/ca.key" -out "$certs/ca.crt" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$certs/server.key" -out "$certs/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    >"$certs/server.ext"
openssl x509 -req -in "$certs/server.csr" -CA "$certs/ca.crt" -CAkey "$certs/ca.key" \
    -CAcreateserial -days 2 -extfile "$certs/server.ext" -out "$certs/server.crt" 2>/dev/null
chmod 600 "$certs"/*.key
fingerprint=$(openssl x509 -in "$certs/server.crt" -noout -fingerprint -sha256 | sed 's/.*=//')

# --- mail storage -----------------------------------------------------------------------
mail="$state/mail"
mkdir -p "$mail/$domain"
chown -R "$mail_uid:$mail_gid" "$mail"

# --- Dovecot ----------------------------------------------------------------------------
dc="$state/dovecot"
mkdir -p "$dc/run" "$dc/state"
: >"$dc/users"
: >"$state/vmailbox"
for i in $(seq 1 $users); do
    echo "u$i@$domain:{PLAIN}$password:$mail_uid:$mail_gid::$mail/$domain/u$i::" >>"$dc/users"
    echo "u$i@$domain $domain/u$i/" >>"$state/vmailbox"
done
chown root:dovecot "$dc/users"; chmod 640 "$dc/users"
cat >"$dc/dovecot.conf" <<CONF
instance_name = kivmail-test-$base
base_dir = $dc/run
state_dir = $dc/state
protocols = pop3
listen = 127.0.0.1
log_path = $state/dovecot.log
ssl = yes
ssl_cert = <$certs/server.crt
ssl_key = <$certs/server.key
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = 1
mail_location = maildir:$mail/%d/%n
pop3_uidl_format = %08Xv%08Xu
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dc/users
}
userdb {
  driver = passwd-file
  args = username_format=%u $dc/users
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $pop3_port
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $pop3s_port
    ssl = yes
  }
}
service auth {
  unix_listener auth-postfix {
    mode = 0660
    user = postfix
    group = postfix
  }
}
service anvil {
  chroot =
  # No growing delay after the tests' deliberate wrong passwords.
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
CONF
dovecot -c "$dc/dovecot.conf" </dev/null >>"$state/dovecot-start.log" 2>&1 || fail "dovecot did not start; see $state/dovecot.log"

# --- Postfix ----------------------------------------------------------------------------
pf="$state/postfix"
mkdir -p "$pf/etc" "$pf/queue" "$pf/data"
chown postfix "$pf/data"
cat >"$pf/etc/main.cf" <<CONF
compatibility_level = 3.6
queue_directory = $pf/queue
data_directory = $pf/data
meta_directory = /etc/postfix
mail_owner = postfix
setgid_group = postdrop
syslog_name = postfix-kivmail-test
maillog_file = $state/postfix.log
maillog_file_prefixes = $state
myhostname = mail.$domain
mydomain = $domain
myorigin = \$myhostname
mydestination =
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.1/32
alias_maps =
alias_database =
biff = no
local_transport = error:local delivery is disabled
default_transport = error:outbound mail is disabled
relay_transport = error:outbound mail is disabled
virtual_mailbox_domains = $domain
virtual_mailbox_base = $mail
virtual_mailbox_maps = texthash:$state/vmailbox
virtual_uid_maps = static:$mail_uid
virtual_gid_maps = static:$mail_gid
virtual_minimum_uid = 1
message_size_limit = 268435456
virtual_mailbox_limit = 0
smtpd_tls_cert_file = $certs/server.crt
smtpd_tls_key_file = $certs/server.key
smtpd_tls_security_level = may
smtpd_tls_auth_only = no
smtpd_sasl_type = dovecot
smtpd_sasl_path = $dc/run/auth-postfix
smtpd_sasl_auth_enable = yes
smtpd_relay_restrictions = permit_sasl_authenticated, reject_unauth_destination
smtpd_recipient_restrictions = permit_sasl_authenticated, reject_unauth_destination
smtpd_error_sleep_time = 0
smtpd_soft_error_limit = 1000
smtpd_hard_error_limit = 1000
smtpd_client_connection_rate_limit = 0
smtpd_client_message_rate_limit = 0
anvil_rate_time_unit = 60s
queue_run_delay = 1s
minimal_backoff_time = 1s
maximal_backoff_time = 2s
CONF
cat >"$pf/etc/master.cf" <<CONF
127.0.0.1:$smtp_port inet n - n - - smtpd
127.0.0.1:$submission_port inet n - n - - smtpd
  -o smtpd_tls_security_level=encrypt
  -o smtpd_client_restrictions=permit_sasl_authenticated,reject
127.0.0.1:$smtps_port inet n - n - - smtpd
  -o smtpd_tls_wrappermode=yes
  -o smtpd_client_restrictions=permit_sasl_authenticated,reject
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
tlsmgr    unix  -       -       n       1000?   1       tlsmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
virtual   unix  -       n       n       -       -       virtual
postlog   unix-dgram n  -       n       -       1       postlogd
CONF
register_instance() {
    local main=/etc/postfix/main.cf current
    if [ ! -f "$main" ]; then
        # A fresh install without configuration: keep the default instance local-only.
        printf 'inet_interfaces = loopback-only\nmaster_service_disable = inet\n' >"$main"
    fi
    current=$(postconf -h alternate_config_directories 2>/dev/null || true)
    case " $current " in *" $pf/etc "*) return 0 ;; esac
    postconf -e "alternate_config_directories = ${current:+$current }$pf/etc"
}
register_instance
postfix -c "$pf/etc" start </dev/null >>"$state/postfix-start.log" 2>&1 || {
    cat "$state/postfix-start.log" "$state/postfix.log" 2>/dev/null >&2
    fail "postfix did not start"
}

# --- wait until every port answers --------------------------------------------------------
for p in $pop3_port $pop3s_port $smtp_port $submission_port $smtps_port; do
    for _ in $(seq 1 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && continue 2
        sleep 0.1
    done
    fail "nothing listens on port $p; see $state/*.log"
done

cat >"$dir/servers.env" <<ENV
HOST=localhost
DOMAIN=$domain
USERS=$users
PASSWORD=$password
POP3_PORT=$pop3_port
POP3S_PORT=$pop3s_port
SMTP_PORT=$smtp_port
SUBMISSION_PORT=$submission_port
SMTPS_PORT=$smtps_port
CA_FILE=$certs/ca.crt
CERT_SHA256=$fingerprint
STATE=$state
ENV
echo "servers up: pop3 $pop3_port, pop3s $pop3s_port, smtp $smtp_port, submission $submission_port, smtps $smtps_port"
