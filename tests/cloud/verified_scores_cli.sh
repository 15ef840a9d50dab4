#!/bin/sh
# pillfall-cloud serve with verified scores,
# the verifier found beside the server program, a headless game's proof
# reaching the board, and a client's own HighScore refused.
set -u
server=$1
game=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$server" serve --scores verified --listen 127.0.0.1:0 --store "sqlite:$work/cloud.sqlite" --outbox "$work/outbox" \
    --argon2-ops 1 --argon2-mem-kib 8 --verifiers 1 >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q "verified scores" "$work/log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/log")
[ -n "$port" ] || fail "no port in: $(cat "$work/log")"
grep -q "verified scores, 1 verifier process (.*pillfall-verify)" "$work/log" || fail "not verified by default: $(cat "$work/log")"

python3 - "$port" "$game" "$work" <<'PY' || fail "a played level to the board"
import base64, json, subprocess, sys, time, urllib.error, urllib.request
port, game, work = sys.argv[1:]
base = "http://127.0.0.1:%s" % port
def call(method, path, body=None, token=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data, method=method)
    req.add_header("Content-Type", "application/json")
    if token: req.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, json.loads(r.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")
status, user = call("POST", "/v1/accounts:signUp", {"email": "pat@example.com", "password": "secret1"})
assert status == 200, user
token, uid = user["idToken"], user["localId"]
status, err = call("PUT", "/v1/db/users/%s/HighScore" % uid, 999999, token)
assert status == 403 and err["error"]["code"] == 3, err
status, run = call("POST", "/v1/runs", {}, token)
assert status == 200, run
proof = work + "/level1.proof"
subprocess.run([game, "--headless", "--level", "0", "--speed", "3", "--seed", str(run["seed"]), "--autoplay",
                "--until-end", "--proof-out", proof, "--state-out", work + "/state.json"], check=True)
end = json.load(open(work + "/state.json"))
assert end["complete"], end
with open(proof, "rb") as f:
    status, queued = call("POST", "/v1/runs/%s/levels/1/proof" % run["runId"], {"proof": base64.b64encode(f.read()).decode()}, token)
assert status == 202, queued
for _ in range(300):
    status, board = call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + uid, None, token)
    if board["user"]:
        break
    time.sleep(0.1)
assert board["user"] and board["user"]["value"]["HighScore"] == end["score"], board
PY
kill "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "pillfall-cloud verified scores: passed"
