#!/bin/sh
# pillfall-save as a person runs it: round trip through a pipe, then failures
# that must exit 1 with exactly one line on stderr.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$(echo 4321 | "$tool" encrypt | "$tool" decrypt) || fail "round trip exited non-zero"
[ "$out" = 4321 ] || fail "round trip gave '$out'"
out=$(echo 4321 | "$tool" --password Other encrypt | "$tool" decrypt --password Other) || fail "--password after the command"
[ "$out" = 4321 ] || fail "--password round trip gave '$out'"

expect_failure() {
    name=$1; shift
    "$@" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] || fail "$name: exit code $rc"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name: wrote to stdout"
}
printf 'not base64' >"$work/junk"
echo 1 | "$tool" encrypt >"$work/score"
expect_failure "junk" sh -c "'$tool' decrypt <'$work/junk'"
expect_failure "wrong password" sh -c "'$tool' --password Wrong decrypt <'$work/score'"
expect_failure "show a score, not a record" "$tool" show "$work/score"
expect_failure "missing file" "$tool" show "$work/none"
expect_failure "bad settings" "$tool" --settings "$work/junk" decrypt
echo "pillfall-save: 7 passed, 0 failed"
