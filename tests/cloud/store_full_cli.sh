#!/bin/sh
# pillfall-cloud on SQLite whose files may not grow past a size limit (ulimit
# -f, as an operator's quota can be set): once the store is full, writes and
# sign-ins answer the retryable 503 "Store unavailable", /v1/ready says not
# ready, the log says why, and the process lives on.
set -u
tool=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

(
    ulimit -f 8192 || exit 1
    exec "$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/cloud.sqlite" --outbox "$work/outbox" \
        --argon2-ops 1 --argon2-mem-kib 8 --sign-ups-per-client 0 --scores open >"$work/log" 2>&1
) &
pid=$!
for _ in $(seq 100); do
    grep -qs listening "$work/log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/log")
[ -n "$port" ] || fail "no start-up line"

python3 - "$port" <<'PY' || fail "a full store"
import json, sys, time, urllib.error, urllib.request
base = "http://127.0.0.1:%s" % sys.argv[1]
def call(method, path, body=None, token=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data, headers, method=method)
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, json.loads(r.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")
# Smaller than the readiness probe's own 256 KiB write: once a save finds no
# room, the probe finds none either, wherever the files' sizes happen to end.
save = "x" * 200_000
status, answer = 200, None
for i in range(200):
    status, answer = call("POST", "/v1/accounts:signUp", {"email": "p%d@example.com" % i, "password": "secret1"})
    if status != 200:
        break
    player = answer
    status, answer = call("PUT", "/v1/db/users/%s/save" % player["localId"], save, player["idToken"])
    if status != 200:
        break
assert status == 503, (status, answer)
# What room the big saves left may still take the readiness probe's write
# (256 KiB): smaller ones fill it, each record within its quota of 1 MiB.
def fill():
    for i in range(100):
        status, player = call("POST", "/v1/accounts:signUp", {"email": "q%d@example.com" % i, "password": "secret1"})
        if status != 200:
            return status, player
        for k in range(30):
            status, answer = call("PUT", "/v1/db/users/%s/more%d" % (player["localId"], k), "y" * 32_000,
                                  player["idToken"])
            if status != 200:
                return status, answer
    return 200, None
status, answer = fill()
assert status == 503, status
assert answer["error"]["message"] == "Store unavailable", answer
status, answer = call("POST", "/v1/accounts:signInWithPassword", {"email": "p0@example.com", "password": "secret1"})
assert status in (200, 503), (status, answer)
for _ in range(100):
    if call("GET", "/v1/ready")[0] == 503:
        break
    time.sleep(0.1)
assert call("GET", "/v1/ready")[0] == 503, "still ready"
assert call("GET", "/v1/health")[0] == 200, "not alive"
PY
kill -0 "$pid" 2>/dev/null || fail "the server died"
grep -q "the store is out of space (" "$work/log" || fail "no log line with the cause"
echo "pillfall-cloud on a full store: passed"
