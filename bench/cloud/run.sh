#!/bin/sh
# Runs the cloud service's benchmarks from a build folder and prints one line
# per figure. Usage: bench/cloud/run.sh [BUILD_DIR]   (default: build)
# Options through the environment: USERS (scoreboard population, default
# 1000000), SECONDS_EACH (default 10), PG_URL (also run against PostgreSQL).
set -eu
build=${1:-build}
bin="$build/bench/cloud"
users=${USERS:-1000000}
secs=${SECONDS_EACH:-10}
echo "== cloud: PUT users/UID/save, 32 clients, SQLite"
"$bin/bench_cloud_writes" --clients 32 --seconds "$secs"
if [ -n "${PG_URL:-}" ]; then
    echo "== cloud: PUT users/UID/save, 32 clients, PostgreSQL"
    "$bin/bench_cloud_writes" --clients 32 --seconds "$secs" --store "$PG_URL"
fi
echo "== cloud: PUT users/UID/HighScore (new best scores), 32 clients, SQLite"
"$bin/bench_cloud_writes" --clients 32 --seconds "$secs" --field HighScore
if [ -n "${PG_URL:-}" ]; then
    echo "== cloud: PUT users/UID/HighScore, 32 clients, PostgreSQL"
    "$bin/bench_cloud_writes" --clients 32 --seconds "$secs" --field HighScore --store "$PG_URL"
fi
echo "== cloud: scoreboard with $users users, 32 readers, a new best score 10 times a second"
"$bin/bench_cloud_scoreboard" --users "$users" --readers 32 --seconds "$secs"
echo "== cloud: resident set while 64 clients read their 1 MB records, $users users"
"$bin/bench_cloud_read_memory" --users "$users" --clients 64 --seconds "$secs"
echo "== cloud: sign-in throughput, Argon2id at the default cost"
"$bin/bench_cloud_signin" --seconds "$secs"
echo "== cloud: resident set while 32 clients sign in, $users users indexed, 32 workers"
"$bin/bench_cloud_signin" --clients 32 --users "$users" --seconds "$secs"
echo "== cloud: 1,000 idle kept-alive and 200 slow connections while probing health and a save"
"$bin/bench_cloud_connections" --seconds "$secs"
echo "== cloud: 100 fresh players while 10,000 idle connections fill the connection cap"
"$bin/bench_cloud_crowd" --prefix-cap 0 --seconds "$secs"
echo "== cloud: the same crowd at the default per-prefix cap"
"$bin/bench_cloud_crowd" --seconds "$secs"
echo "== cloud: resident set and socket buffers with 200 slow and 64 fast readers of 1 MB records, $users users"
"$bin/bench_cloud_slow_readers" --users "$users" --seconds "$secs"
echo "== cloud: password resets for addresses with and without an account, SQLite"
"$bin/bench_cloud_reset"
if [ -n "${PG_URL:-}" ]; then
    echo "== cloud: the same, PostgreSQL"
    "$bin/bench_cloud_reset" --store "$PG_URL"
fi
echo "== cloud: 1,000 online versus matches at once on one instance, forwarding delay and CPU per match"
"$bin/bench_cloud_versus" --matches 1000 --seconds "$secs" --server "$build/app/pillfall-cloud/pillfall-cloud" 2>&1 |
    grep -v -e "AudioSource" -e "^pillfall-cloud"
if ls /usr/lib/postgresql/*/bin/pg_ctl >/dev/null 2>&1; then
    echo "== cloud: saves and best scores, one instance direct and three behind a load balancer, one killed"
    python3 "$(dirname "$0")/fleet.py" "$build"
fi
