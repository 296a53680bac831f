#!/bin/bash
# A hall over TLS (mqtts://), as scripts/hall_network.sh sets it up with a
# certificate: the board and the recorder trust it through the system's
# certificates (here a test authority, named by SSL_CERT_FILE as OpenSSL
# reads it), and a board that cannot trust it says so once and keeps its
# turns.
. "$(dirname "$0")/hall_support.sh" "$@"
command -v openssl >/dev/null || skip_missing "openssl is not installed"

tls=$work/tls
mkdir -p "$tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kalvendrome test authority" \
    -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$tls/names"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
    -extfile "$tls/names" -out "$tls/server.pem" 2>/dev/null
chmod 644 "$tls"/*
[ -s "$tls/server.pem" ] || { fail "no certificate made"; finish; }

bash "$source_dir/scripts/hall_network.sh" --hall=$hall --boards=2 --out="$work/network" --bind=127.0.0.1 \
    --port="$port" --ws-port="$ws_port" --tls-cert="$tls/server.pem" --tls-key="$tls/server.key" >/dev/null ||
    { fail "no configuration"; finish; }
start_broker "$work/network/mosquitto.conf"
login() { awk -v user="$1" '$1 == user { print $2 }' "$work/network/logins.txt"; }
hall_url() { echo "mqtts://localhost:$port/$hall"; }

export SSL_CERT_FILE=$tls/ca.pem
KALVENDROME_HALL_PASSWORD=$(login recorder) start_recorder_subscribed --hall-user=recorder
KALVENDROME_HALL_PASSWORD=$(login 1) sim_board 1 7 --hall-user=1
wait_until 30 database_has 7 || fail "board 1's turns did not come over TLS: $(turns_in_database)"
check_board_against_records 1

# Without the authority the certificate is a stranger's.
SSL_CERT_FILE=/nonexistent KALVENDROME_HALL_PASSWORD=$(login 2) sim_board 2 3 --hall-user=2
check_equal "an untrusted broker said once" 1 "$(grep -c 'the hall cannot be reached' "$work/board-2.err")"
grep -q "3 turns the hall has not taken yet" "$work/board-2.err" || fail "board 2 did not keep its turns"
check_equal "nothing of board 2" 0 "$(sql "SELECT count(*) FROM turns WHERE board = 2")"
stop_recorder
finish
