#!/bin/sh
# pillfall-cloud with --oidc-provider as an operator starts it, against our
# test issuer on loopback: the provider is offered, its client secret comes
# from its file and is shown nowhere, and a flag it cannot use stops the start.
set -u
tool=$1
issuer_tool=$2
work=$(mktemp -d)
pid=""
ipid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$ipid" ] && kill "$ipid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

secret="s3cret-$(date +%s)-never-shown"
"$issuer_tool" pillfall-test "$secret" >"$work/issuer" 2>&1 &
ipid=$!
for _ in $(seq 100); do
    grep -qs '^http://' "$work/issuer" && break
    sleep 0.1
done
issuer=$(head -n 1 "$work/issuer")
case "$issuer" in http://127.0.0.1:*) ;; *) fail "the test issuer did not start: $issuer" ;; esac

printf '%s\n' "$secret" >"$work/secret"
"$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/cloud.sqlite" --outbox "$work/outbox" \
    --argon2-ops 1 --argon2-mem-kib 8 --access-log \
    --oidc-provider "example=$issuer,pillfall-test,$work/secret" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -qs listening "$work/log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/log")
[ -n "$port" ] || fail "no start-up line"
grep -q "social sign-in through example ($issuer)" "$work/log" || fail "the provider is not named at start"
list=$(python3 -c "import urllib.request,sys; print(urllib.request.urlopen(sys.argv[1]).read().decode())" \
    "http://127.0.0.1:$port/v1/social/providers") || fail "no provider list"
case "$list" in *'"name":"example"'*) ;; *) fail "the list does not offer example: $list" ;; esac
case "$list" in *"\"$issuer/authorize\""*) ;; *) fail "the list lacks the issuer's address: $list" ;; esac
# A sign-in that reaches the token endpoint with the secret: the issuer takes
# the client and refuses only the made-up code.
python3 -c "
import json, sys, urllib.request, urllib.error
body = json.dumps({'provider': 'example', 'code': 'made-up', 'codeVerifier': 'v' * 43,
                   'redirectUri': 'http://127.0.0.1:1/callback', 'nonce': 'n'}).encode()
req = urllib.request.Request(sys.argv[1] + '/v1/accounts:signInWithIdp', body, {'Content-Type': 'application/json'})
try:
    urllib.request.urlopen(req)
    sys.exit('a made-up code signed in')
except urllib.error.HTTPError as e:
    text = e.read().decode()
    sys.exit(0 if e.code == 400 and 'already used' in text else 'answered %d: %s' % (e.code, text))
" "http://127.0.0.1:$port" || fail "the made-up code"
kill "$pid"
wait "$pid" 2>/dev/null
pid=""
if grep -q "$secret" "$work/log"; then fail "the client secret is in the log"; fi

# Flags it cannot use: the start stops, with the reason, and no secret.
for bad in "example" "example=http://id.example.test,game" "Bad Name=$issuer,game" \
    "example=$issuer,game,$work/missing"; do
    if "$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/bad.sqlite" --oidc-provider "$bad" >"$work/bad" 2>&1; then
        fail "started with --oidc-provider $bad"
    fi
    grep -q -- "--oidc-provider" "$work/bad" || fail "no reason for --oidc-provider $bad: $(cat "$work/bad")"
done
if "$tool" serve --listen 127.0.0.1:0 --store "sqlite:$work/bad.sqlite" --oidc-provider "example=$issuer,a" \
    --oidc-provider "example=$issuer,b" >"$work/bad" 2>&1; then
    fail "started with one name twice"
fi
echo "pillfall-cloud with an OpenID Connect provider: passed"
