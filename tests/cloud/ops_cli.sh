#!/bin/sh
# pillfall-cloud's operator commands as an operator types them: metrics on a
# listener of their own, a store newer than the program, backup and restore,
# the admin tool. Exit codes and the one-line reports are what scripts read.
set -u
tool=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
passed=0
ok() { passed=$((passed + 1)); }

store="sqlite:$work/cloud.sqlite"
rm -f "$work/log"
"$tool" serve --listen 127.0.0.1:0 --store "$store" --outbox "$work/outbox" --scores open \
    --argon2-ops 1 --argon2-mem-kib 8 --metrics-listen 127.0.0.1:0 >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -qs "metrics at" "$work/log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/log")
metrics=$(sed -n 's/.*metrics at \(http[^ ]*\)/\1/p' "$work/log")
[ -n "$port" ] && [ -n "$metrics" ] || fail "no ports in: $(cat "$work/log")"
cat >"$work/drive.py" <<'PY'
import json, sys, urllib.request, urllib.error
base, metrics = "http://127.0.0.1:%s" % sys.argv[1], sys.argv[2]
def call(method, path, body=None, token=None):
    h = {"Content-Type": "application/json"}
    if token: h["Authorization"] = "Bearer " + token
    req = urllib.request.Request(base + path, None if body is None else json.dumps(body).encode(), h, method=method)
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, json.loads(r.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, None
status, ann = call("POST", "/v1/accounts:signUp", {"email": "ann@example.com", "password": "secret1"})
assert status == 200
assert call("PUT", "/v1/db/users/%s" % ann["localId"], {"username": "ann", "HighScore": 70}, ann["idToken"])[0] == 200
assert call("GET", "/v1/health")[0] == 200
assert call("GET", "/metrics")[0] == 404, "metrics on the public listener"
text = urllib.request.urlopen(metrics, timeout=10).read().decode()
for want in ['pillfall_http_requests_total{route="signUp",status="200"} 1',
             'pillfall_http_requests_total{route="db_put",status="200"} 1',
             'pillfall_http_requests_total{route="health",status="200"} 1',
             'pillfall_http_request_duration_seconds_count{route="db_put",status="200"} 1']:
    assert want in text.splitlines(), want
print(ann["localId"])
PY
uid=$(python3 "$work/drive.py" "$port" "$metrics") || fail "metrics through the binary"
ok

# The admin tool beside the running server; find-user prints the account as JSON.
out=$("$tool" admin --store "$store" find-user ann@example.com 2>"$work/err") || fail "find-user: $(cat "$work/err")"
echo "$out" | grep -q "\"uid\": \"$uid\"" || fail "find-user printed: $out"
grep -q "^pillfall-cloud admin: find-user $uid by " "$work/err" || fail "find-user logged: $(cat "$work/err")"
"$tool" admin --store "$store" bar "$uid" >/dev/null 2>"$work/err" || fail "bar: $(cat "$work/err")"
grep -q "^pillfall-cloud admin: bar $uid by .*score 70 removed" "$work/err" || fail "bar logged: $(cat "$work/err")"
"$tool" admin --store "$store" unbar NoSuchUser >/dev/null 2>"$work/err"
[ $? -eq 1 ] || fail "unbar of an unknown id did not exit 1"
grep -q "no account has the id" "$work/err" || fail "unknown id: $(cat "$work/err")"
"$tool" admin --store "$store" >/dev/null 2>&1 && fail "admin without an action ran"
ok

# Backup while the server runs; restore into a new store; not over one with data unless forced.
"$tool" backup --store "$store" --to "$work/one.backup" 2>"$work/err" || fail "backup: $(cat "$work/err")"
grep -q "1 accounts" "$work/err" || fail "backup said: $(cat "$work/err")"
"$tool" backup --store "$store" --to "$work/one.backup" 2>"$work/err" && fail "backup over an existing file"
grep -q "backup refused: .*exists already" "$work/err" || fail "backup refusal: $(cat "$work/err")"
PF_STORE="sqlite:$work/copy.sqlite" "$tool" restore --from "$work/one.backup" --store env 2>"$work/err" ||
    fail "restore: $(cat "$work/err")"
"$tool" restore --from "$work/one.backup" --store "sqlite:$work/copy.sqlite" 2>"$work/err" && fail "restore over data"
grep -q "restore refused: .*not empty.*--force" "$work/err" || fail "restore refusal: $(cat "$work/err")"
"$tool" restore --from "$work/one.backup" --store "sqlite:$work/copy.sqlite" --force 2>"$work/err" ||
    fail "forced restore: $(cat "$work/err")"
out=$("$tool" admin --store "sqlite:$work/copy.sqlite" find-user "$uid" 2>/dev/null)
echo "$out" | grep -q '"barred": true' || fail "the restored store lost the bar: $out"
ok
kill "$pid"
wait "$pid" 2>/dev/null
pid=""

# A store a newer build wrote: one line, exit 2, nothing served.
python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute(\"INSERT INTO schema_version VALUES (999, 'later', 0)\"); c.commit()" \
    "$work/copy.sqlite" || fail "could not date the store forward"
"$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/copy.sqlite" --outbox "$work/outbox" --scores open >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 2 ] || fail "a newer store: exit $rc"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
grep -q "schema version 999, newer than this build's" "$work/err" || fail "the line: $(cat "$work/err")"
grep -q listening "$work/out" && fail "it served"
"$tool" admin --store "sqlite:$work/copy.sqlite" find-user "$uid" >/dev/null 2>&1
[ $? -eq 2 ] || fail "the admin tool opened a newer store"
ok

# Metrics never share the public listener; a bad address is one line, exit 2.
for bad in "127.0.0.1:8099 --listen 127.0.0.1:8099" "nonsense"; do
    # shellcheck disable=SC2086
    "$tool" serve --store "sqlite:$work/other.sqlite" --outbox "$work/outbox" --metrics-listen $bad >/dev/null 2>"$work/err"
    rc=$?
    [ "$rc" -eq 2 ] || fail "--metrics-listen $bad: exit $rc"
    grep -q "metrics-listen" "$work/err" || fail "--metrics-listen $bad: $(cat "$work/err")"
done
[ ! -e "$work/other.sqlite" ] || fail "a store was made for a refused start"
ok
echo "pillfall-cloud operations: $passed passed, 0 failed"
