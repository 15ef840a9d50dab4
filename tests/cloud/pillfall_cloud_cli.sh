#!/bin/sh
# pillfall-cloud as an operator starts it: the reset mail links to the page at
# the address the service listens on, or at --public-url when given.
set -u
tool=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# start ARGS...: waits for the start-up line; sets $pid and $line.
start() {
    # Gone first: the server truncates its log only once it is running, and the
    # wait below must not take the last server's "listening" for this one's.
    rm -f "$work/log"
    "$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/cloud.sqlite" --outbox "$work/outbox" \
        --argon2-ops 1 --argon2-mem-kib 8 "$@" >"$work/log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        grep -qs listening "$work/log" && break
        sleep 0.1
    done
    line=$(head -n 1 "$work/log")
}
stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=""
}

start
port=$(echo "$line" | sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p')
[ -n "$port" ] || fail "no port in: $line"
echo "$line" | grep -q "reset page http://127.0.0.1:$port/reset" || fail "the page does not follow --listen: $line"
python3 - "$port" <<'PY' || fail "sign-up and reset mail"
import json, sys, urllib.request
base = "http://127.0.0.1:%s" % sys.argv[1]
def post(path, body):
    req = urllib.request.Request(base + path, json.dumps(body).encode(), {"Content-Type": "application/json"})
    return urllib.request.urlopen(req, timeout=10).status
assert post("/v1/accounts:signUp", {"email": "ann@example.com", "password": "secret1"}) == 200
assert post("/v1/accounts:sendPasswordReset", {"email": "ann@example.com"}) == 200
PY
# The mail goes out just after the answer.
for _ in $(seq 50); do
    grep -qs "http://127.0.0.1:$port/reset?code=" "$work"/outbox/*.eml && break
    sleep 0.1
done
grep -q "http://127.0.0.1:$port/reset?code=" "$work"/outbox/*.eml || fail "the mail does not link to the listening address"
stop

start --public-url https://games.example/pillfall
echo "$line" | grep -q "reset page https://games.example/pillfall/reset" || fail "--public-url not used: $line"
stop

# Bad fleet options: one clear line and exit 2, before anything is opened.
refused() {
    expect=$1
    shift
    out=$("$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/other.sqlite" --outbox "$work/outbox" "$@" 2>&1)
    rc=$?
    [ "$rc" -eq 2 ] || fail "exit $rc for $*: $out"
    echo "$out" | grep -q "$expect" || fail "no reason for $*: $out"
    [ ! -e "$work/other.sqlite" ] || fail "a store was created for $*"
}
refused "host bits set below the prefix in 10.0.0.1/8" --trusted-proxy 127.0.0.1 --trusted-proxy 10.0.0.1/8
refused "not an address: proxy.example" --trusted-proxy proxy.example
refused "needs a PostgreSQL --store" --read-store postgresql://pillfall@127.0.0.1:1/x
for seal in "" "not hex at all, but sixty-four characters long, as seals must be" 0123abcd; do
    PF_TOKEN_KEY_SEAL=$seal refused "PF_TOKEN_KEY_SEAL wants 64 hex digits"
done
echo "pillfall-cloud: 6 passed, 0 failed"
