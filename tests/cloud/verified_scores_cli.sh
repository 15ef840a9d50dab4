#!/bin/sh
# pillfall-cloud serve with verified scores,
# the verifier found beside the server program (and a server that will not
# start without one that runs), a headless game's proof reaching the board once
# its level could have been played, one sent sooner refused, and a client's own
# HighScore refused.
set -u
server=$1
game=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$server" serve --listen 127.0.0.1:0 --store "sqlite:$work/none.sqlite" --outbox "$work/outbox" \
    --verifier /no/such/pillfall-verify >"$work/none.log" 2>&1
rc=$?
[ "$rc" = 2 ] || fail "serve without a verifier exited $rc: $(cat "$work/none.log")"
[ "$(wc -l <"$work/none.log")" = 1 ] && grep -q "the verifier does not run: cannot start /no/such/pillfall-verify" "$work/none.log" \
    || fail "serve without a verifier said: $(cat "$work/none.log")"

"$server" serve --scores verified --listen 127.0.0.1:0 --store "sqlite:$work/cloud.sqlite" --outbox "$work/outbox" \
    --argon2-ops 1 --argon2-mem-kib 8 --verifiers 1 >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q "verified scores" "$work/log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/log")
[ -n "$port" ] || fail "no port in: $(cat "$work/log")"
grep -q "verified scores, 1 verifier process (.*pillfall-verify, rules version [0-9]*)" "$work/log" || fail "not verified by default: $(cat "$work/log")"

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
def play(run, name):
    proof = work + "/" + name + ".proof"
    subprocess.run([game, "--headless", "--level", "0", "--speed", "3", "--seed", str(run["seed"]), "--autoplay",
                    "--until-end", "--proof-out", proof, "--state-out", work + "/" + name + ".json"], check=True)
    end = json.load(open(work + "/" + name + ".json"))
    assert end["complete"], end
    with open(proof, "rb") as f:
        return f.read(), end
def submit(run, level, data):
    return call("POST", "/v1/runs/%s/levels/%d/proof" % (run["runId"], level), {"proof": base64.b64encode(data).decode()}, token)
# The honest level is sent once it could have been played, so the test waits
# that long: of a few runs' first levels, the one the built-in player clears soonest.
tries = []
for i in range(4):
    status, run = call("POST", "/v1/runs", {}, token)
    assert status == 200, run
    issued = time.monotonic()
    honest, end = play(run, "honest%d" % i)
    tries.append((int.from_bytes(honest[26:30], "little"), issued, run, honest, end))
frames, issued, run, honest, end = min(tries, key=lambda t: t[0])
# Another run's level sent as soon as it is played: far sooner than its frames take to play.
status, fast_run = call("POST", "/v1/runs", {}, token)
assert status == 200, fast_run
fast, _ = play(fast_run, "fast")
status, err = submit(fast_run, 1, fast)
assert status == 400 and "s to play at 60 a second" in err["error"]["message"], err
status, err = call("POST", "/v1/runs/%s/levels" % fast_run["runId"], {"level": 2}, token)
assert status == 409 and "has ended" in err["error"]["message"], err
# The honest one waits until its level could have been played (frames at 60 a second).
time.sleep(max(0.0, issued + frames / 60.0 - time.monotonic()))
status, queued = submit(run, 1, honest)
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
