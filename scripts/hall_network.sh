#!/usr/bin/env bash
# The broker's configuration for a hall's own network: anonymous
# connections refused, a password for each board, the recorder and the
# hall's screen, and an access list by which each board publishes only
# under its own number while the recorder and the screen only read.
#   scripts/hall_network.sh --hall=NAME --boards=N --out=DIR
#       [--tls-cert=FILE --tls-key=FILE] [--bind=ADDRESS] [--port=P] [--ws-port=P]
# (ports 1883 and 9001 by default, 8883 and 9443 with TLS; every address of
# the machine unless --bind names one)
# writes DIR/mosquitto.conf, DIR/passwords (hashed, for the broker),
# DIR/acl, and DIR/logins.txt: each login's user name and password, to
# hand out (a board N logs in as user N). Run /usr/sbin/mosquitto -c DIR/mosquitto.conf.
set -euo pipefail

hall="" boards="" out="" cert="" key="" bind="" port="" ws_port=""
for argument in "$@"; do
    case "$argument" in
    --hall=*) hall=${argument#--hall=} ;;
    --boards=*) boards=${argument#--boards=} ;;
    --out=*) out=${argument#--out=} ;;
    --tls-cert=*) cert=${argument#--tls-cert=} ;;
    --tls-key=*) key=${argument#--tls-key=} ;;
    --bind=*) bind=${argument#--bind=} ;;
    --port=*) port=${argument#--port=} ;;
    --ws-port=*) ws_port=${argument#--ws-port=} ;;
    *) echo "hall_network: unknown argument $argument" >&2; exit 64 ;;
    esac
done
if ! [[ $hall =~ ^[A-Za-z0-9_-]{1,48}$ ]] || ! [[ $boards =~ ^[1-9][0-9]{0,3}$ ]] || [ -z "$out" ]; then
    echo "usage: $0 --hall=NAME --boards=N(1-9999) --out=DIR [--tls-cert=FILE --tls-key=FILE]" >&2
    exit 64
fi
if { [ -n "$cert" ] && [ -z "$key" ]; } || { [ -z "$cert" ] && [ -n "$key" ]; }; then
    echo "hall_network: --tls-cert and --tls-key go together" >&2
    exit 64
fi
command -v mosquitto_passwd >/dev/null || { echo "hall_network: mosquitto_passwd is missing (Debian: mosquitto)" >&2; exit 69; }

mkdir -p "$out/broker"
out=$(cd "$out" && pwd)
umask 077

password() { head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 16; }

# The logins, in plain text for the arbiter, then hashed for the broker.
{
    echo "# user password (board N logs in as user N; KALVENDROME_HALL_PASSWORD=password)"
    for board in $(seq "$boards"); do echo "$board $(password)"; done
    echo "recorder $(password)"
    echo "screen $(password)"
} >"$out/logins.txt"
grep -v '^#' "$out/logins.txt" | sed 's/ /:/' >"$out/passwords"
mosquitto_passwd -U "$out/passwords"

# A board's user name is its number, which %u puts in its topics: it may
# write there alone. The recorder's and the screen's names are no number:
# the boards' pattern gives them topics no board uses, which the recorder
# counts and ignores.
cat >"$out/acl" <<EOF
# Written by scripts/hall_network.sh for the hall '$hall'.
pattern write kalvendrome/$hall/board/%u/#
user recorder
topic read kalvendrome/$hall/#
user screen
topic read kalvendrome/$hall/#
EOF

{
    echo "# The hall '$hall''s broker on its network, written by scripts/hall_network.sh."
    echo "per_listener_settings false"
    echo "allow_anonymous false"
    echo "password_file $out/passwords"
    echo "acl_file $out/acl"
    if [ -n "$cert" ]; then
        echo "listener ${port:-8883} $bind"
        echo "certfile $cert"
        echo "keyfile $key"
        echo "listener ${ws_port:-9443} $bind"
        echo "protocol websockets"
        echo "certfile $cert"
        echo "keyfile $key"
    else
        echo "listener ${port:-1883} $bind"
        echo "listener ${ws_port:-9001} $bind"
        echo "protocol websockets"
    fi
    echo "persistence true"
    echo "persistence_location $out/broker/"
    echo "autosave_interval 5"
    echo "max_queued_messages 1000000"
    echo "persistent_client_expiration 14d"
    echo "log_dest file $out/broker.log"
    echo "log_type error"
    echo "log_type warning"
    echo "log_type notice"
    if [ "$(id -u)" -eq 0 ]; then echo "user root"; fi
} >"$out/mosquitto.conf"
echo "hall_network: wrote $out/mosquitto.conf, passwords, acl and logins.txt ($boards boards, the recorder, the screen)"
