#!/usr/bin/env python3
"""The service as a fleet, as an operator runs it: three pillfall-cloud
instances on one PostgreSQL cluster behind a load balancer (nginx when it is
installed, else a small loopback proxy here), the instances trusting the
proxy's X-Forwarded-For, one instance reading from a hot standby.

Under a bounded load through the proxy one instance is killed (-9) and
restarted, then PostgreSQL is restarted. Afterwards every acknowledged write
must be in the store, and every instance's scoreboard must equal the order
the store holds.

The clusters are the test's own (started with pf_test_pgcluster), not the
suite's shared one: restarting that would break the tests running beside.

usage: fleet_test.py --cloud PILLFALL_CLOUD --pgcluster PF_TEST_PGCLUSTER [--work DIR]
Exit 0 passed, 1 failed, 77 skipped (no PostgreSQL server binaries).
"""
import argparse
import http.client
import http.server
import itertools
import json
import os
import shutil
import signal
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

FAILURES = []

# A replica bound longer than the test may run at all (its ctest timeout is
# 240 s): reads within it are never passed over, however slow the machine.
PATIENT_LAG_MS = 600_000


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_until(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class Client:
    """One kept-alive HTTP connection, reopened after any error; optionally
    from a chosen loopback source address (a player on another machine)."""

    def __init__(self, port, source=None, timeout=10):
        self.port, self.source, self.timeout = port, source, timeout
        self.conn = None

    def call(self, method, path, body=None, token=None, headers=None):
        """(status, parsed body); status 0 when no answer came."""
        h = {"Content-Type": "application/json"}
        if token:
            h["Authorization"] = "Bearer " + token
        h.update(headers or {})
        data = None if body is None else json.dumps(body).encode()
        try:
            if self.conn is None:
                self.conn = http.client.HTTPConnection(
                    "127.0.0.1", self.port, timeout=self.timeout,
                    source_address=(self.source, 0) if self.source else None)
            self.conn.request(method, path, data, h)
            r = self.conn.getresponse()
            raw = r.read()
            if r.getheader("Connection", "").lower() == "close":
                self.close()
            try:
                return r.status, json.loads(raw) if raw else None
            except ValueError:
                return r.status, None
        except (OSError, http.client.HTTPException):
            self.close()
            return 0, None

    def close(self):
        if self.conn:
            self.conn.close()
        self.conn = None


def psql(url, sql):
    out = subprocess.run(["psql", url, "-XAtqc", sql], capture_output=True, text=True, timeout=30)
    if out.returncode != 0:
        raise RuntimeError("psql: " + out.stderr.strip())
    return out.stdout


class Instance:
    def __init__(self, tool, work, name, store, extra, threads=8, pool=8):
        self.tool, self.work, self.name, self.store, self.extra = tool, work, name, store, extra
        self.threads, self.pool = threads, pool
        self.port = 0
        self.proc = None
        self.cores = None  # a taskset list ("2-4") to keep the instance on, or none

    def start(self):
        log = open(os.path.join(self.work, self.name + ".log"), "a")
        listen = "127.0.0.1:%d" % self.port
        pin = ["taskset", "-c", self.cores] if self.cores else []
        self.proc = subprocess.Popen(
            # The clients write HighScore themselves: an open board.
            pin + [self.tool, "serve", "--scores", "open", "--listen", listen, "--store", self.store,
             "--outbox", os.path.join(self.work, self.name + "-outbox"),
             "--argon2-ops", "1", "--argon2-mem-kib", "8", "--threads", str(self.threads), "--pool", str(self.pool),
             "--sign-ups-per-client", "0", "--failures-per-account-address", "3",
             "--trusted-proxy", "127.0.0.1"] + self.extra,
            stdout=subprocess.PIPE, stderr=log, text=True)
        line = self.proc.stdout.readline()
        if "listening on" not in line:
            raise RuntimeError("%s did not start: %s (see %s.log)" % (self.name, line.strip(), self.name))
        self.port = int(line.split("listening on 127.0.0.1:")[1].split(",")[0])
        threading.Thread(target=self.proc.stdout.read, daemon=True).start()
        if not wait_until(lambda: Client(self.port, timeout=2).call("GET", "/v1/ready")[0] == 200, 20):
            raise RuntimeError(self.name + " never became ready")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.kill()


NGINX_CONF = """
daemon off;
master_process on;
worker_processes {workers};
pid {work}/nginx.pid;
error_log {work}/nginx-error.log warn;
{user}
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {work}/nginx-body;
    proxy_temp_path {work}/nginx-proxy;
    fastcgi_temp_path {work}/nginx-fastcgi;
    uwsgi_temp_path {work}/nginx-uwsgi;
    scgi_temp_path {work}/nginx-scgi;
    upstream fleet {{
{servers}
        keepalive 32;
    }}
    server {{
        listen 127.0.0.1:{port};
        location / {{
            proxy_pass http://fleet;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host $host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
            proxy_next_upstream {retry};
            proxy_connect_timeout 2s;
            proxy_read_timeout 30s;
        }}{extra}
    }}
}}
"""


def find_nginx():
    for path in ("/usr/sbin/nginx", shutil.which("nginx") or ""):
        if path and os.access(path, os.X_OK):
            return path
    return None


# How nginx treats the instances' answers. "fleet" is the documented set-up:
# an instance it cannot reach is marked down, while a 503 (the store is
# away for a moment, on every instance at once) goes back to the client
# as it is, so it never takes an instance out of the rotation. "retry-503"
# retries a 503 on the next instance without counting it; "count-503" is the
# old set-up that counted it, for measuring the difference.
NGINX_MODES = {
    "fleet": ("max_fails=1 fail_timeout=1s", "error timeout"),
    "retry-503": ("max_fails=0", "error timeout http_503"),
    "count-503": ("max_fails=1 fail_timeout=1s", "error timeout http_502 http_503"),
}


class Nginx:
    def __init__(self, binary, work, upstreams, mode="fleet", extra="", name="nginx", workers=2):
        self.port = free_port()
        fails, retry = NGINX_MODES[mode]
        servers = "\n".join("        server 127.0.0.1:%d %s;" % (p, fails) for p in upstreams)
        user = "user root;" if os.geteuid() == 0 else ""
        conf = os.path.join(work, name + ".conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF.format(work=work, servers=servers, port=self.port, user=user, retry=retry, extra=extra,
                                      workers=workers)
                    .replace(work + "/nginx.pid", work + "/" + name + ".pid"))
        self.proc = subprocess.Popen([binary, "-p", work, "-e", os.path.join(work, "nginx-error.log"), "-c", conf],
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "nginx.out"), "w"))
        self.kind = "nginx"

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class LoopbackProxy:
    """The least a load balancer does: round-robin over the instances,
    X-Forwarded-For appended, the next instance tried when one cannot be
    reached."""

    def __init__(self, upstreams):
        turn = itertools.count()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                headers = {k: v for k, v in self.headers.items() if k.lower() not in ("connection", "x-forwarded-for")}
                prior = self.headers.get("X-Forwarded-For")
                headers["X-Forwarded-For"] = (prior + ", " if prior else "") + self.client_address[0]
                start = next(turn)
                for i in range(len(upstreams)):
                    port = upstreams[(start + i) % len(upstreams)]
                    try:
                        c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                        c.request(self.command, self.path, body, headers)
                        r = c.getresponse()
                        data = r.read()
                        c.close()
                    except (OSError, http.client.HTTPException):
                        continue
                    self.send_response(r.status)
                    self.send_header("Content-Type", r.getheader("Content-Type", "application/json"))
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data)
                    return
                self.send_response(502)
                self.send_header("Content-Length", "0")
                self.end_headers()

            do_GET = do_PUT = do_POST = do_DELETE = forward

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True

        self.server = Server(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.kind = "loopback proxy"

    def stop(self):
        self.server.shutdown()


class Load:
    """A bounded load through the proxy: a fixed number of players, each
    writing one request after the other (a save under a new key, every
    fourth a new best score from a fleet-wide counter, so scores are unique
    and each player's only grow)."""

    def __init__(self, port, players, earlier=None):
        self.port, self.players = port, players
        self.stop = threading.Event()
        self.lock = threading.Lock()
        if earlier:  # the same books, and the save keys go on from there
            self.counter, self.acked_saves, self.acked_score = earlier.counter, earlier.acked_saves, earlier.acked_score
            self.tried_score, self.failed, self.sent = earlier.tried_score, earlier.failed, earlier.sent
            self.first = earlier.next_key
            self.failures = earlier.failures
        else:
            self.counter = itertools.count(1_000_000)
            self.acked_saves = []  # (uid, key, value)
            self.acked_score = {}  # uid -> last acknowledged HighScore
            self.tried_score = {}  # uid -> last HighScore sent
            self.failed = 0
            self.sent = 0
            self.first = 0
            self.failures = []  # (sent, answered) on the monotonic clock, each answer not 200
        self.next_key = self.first

    def run_player(self, player):
        uid, token = player
        c = Client(self.port, timeout=15)
        for n in itertools.count(self.first):
            if self.stop.is_set():
                break
            with self.lock:
                self.next_key = max(self.next_key, n + 1)
            if n % 4 == 3:
                with self.lock:
                    score = next(self.counter)
                    self.tried_score[uid] = score
                sent = time.monotonic()
                status, _ = c.call("PUT", "/v1/db/users/%s/HighScore" % uid, score, token)
                with self.lock:
                    self.sent += 1
                    if status == 200:
                        self.acked_score[uid] = score
                    else:
                        self.failed += 1
            else:
                key = "k%d" % n
                sent = time.monotonic()
                status, _ = c.call("PUT", "/v1/db/users/%s/save/%s" % (uid, key), n, token)
                with self.lock:
                    self.sent += 1
                    if status == 200:
                        self.acked_saves.append((uid, key, n))
                    else:
                        self.failed += 1
            if status != 200:
                with self.lock:
                    self.failures.append((sent, time.monotonic()))
                time.sleep(0.05)  # a client backs off rather than hammer a store that is away
        c.close()

    def __enter__(self):
        self.threads = [threading.Thread(target=self.run_player, args=(p,)) for p in self.players]
        for t in self.threads:
            t.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        for t in self.threads:
            t.join()

    def outage(self, since):
        """How long clients saw failures from `since` on: from the sending of
        the first request that failed to the answer of the last; 0 when none
        failed."""
        late = [f for f in self.failures if f[1] >= since]
        return max(a for _, a in late) - min(s for s, _ in late) if late else 0.0


def fill_pools(primary, instances, players, pool=8):
    """Writes on every instance held on a table lock until each instance has
    all its workers, and so all `pool` of its pooled connections, in use at
    once; returns how many of those writes failed."""
    holder = subprocess.Popen(["psql", primary, "-XAtq"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    holder.stdin.write("BEGIN;\nLOCK TABLE nodes IN SHARE MODE;\nSELECT 'locked';\n")
    holder.stdin.flush()
    holder.stdout.readline()
    bad = []

    def one(port, n):
        uid, token = players[n % len(players)]
        status, _ = Client(port, timeout=30).call("PUT", "/v1/db/users/%s/fill%d" % (uid, n), n, token)
        if status != 200:
            bad.append(status)

    threads = [threading.Thread(target=one, args=(inst.port, n)) for inst in instances for n in range(pool + 2)]
    for t in threads:
        t.start()
    waiting = "SELECT count(*) FROM pg_locks WHERE NOT granted"
    full = wait_until(lambda: int(psql(primary, waiting)) >= pool * len(instances), 20)
    holder.stdin.write("COMMIT;\n")
    holder.stdin.close()
    holder.wait(10)
    for t in threads:
        t.join()
    check(full, "every worker of every instance held a connection")
    return len(bad)


def truth(url):
    """The scoreboard as the store holds it: (uid, HighScore), best first."""
    rows = psql(url, "SELECT split_part(path, '/', 2), value FROM nodes "
                     "WHERE path LIKE 'users/%/HighScore' ORDER BY value::bigint DESC")
    return [(u, int(v)) for u, v in (line.split("|") for line in rows.split())]


def scoreboard(port, token):
    status, body = Client(port).call("GET", '/v1/scoreboard?orderBy="HighScore"&top=100', token=token)
    if status != 200:
        return None
    return [(row["key"], row["value"].get("HighScore")) for row in body["top"]]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cloud", required=True)
    ap.add_argument("--pgcluster", required=True)
    ap.add_argument("--work")
    ap.add_argument("--nginx-mode", choices=sorted(NGINX_MODES), default="fleet",
                    help="how nginx counts an instance's failures (to compare set-ups)")
    ap.add_argument("--proxy", choices=("auto", "loopback"), default="auto",
                    help="auto: nginx when installed, else the loopback proxy")
    args = ap.parse_args()
    if not any(os.path.exists("/usr/lib/postgresql/%s/bin/pg_ctl" % v) for v in ("13", "14", "15", "16", "17")):
        print("SKIP: PostgreSQL server binaries not found under /usr/lib/postgresql")
        return 77
    work = args.work or tempfile.mkdtemp(prefix="pf-fleet-")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chmod(work, 0o755)  # the clusters run as the postgres user when we are root
    primary_dir, replica_dir = os.path.join(work, "pg"), os.path.join(work, "replica")
    instances, proxy = [], None
    began = time.monotonic()
    try:
        r = subprocess.run([args.pgcluster, "start", primary_dir], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("cluster: " + r.stderr)
        primary = open(os.path.join(primary_dir, "url")).read().strip()
        r = subprocess.run([args.pgcluster, "replica", primary_dir, replica_dir], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("replica: " + r.stderr)
        replica = open(os.path.join(replica_dir, "url")).read().strip()

        # A standby is no primary: refused at start with the reason.
        r = subprocess.run([args.cloud, "serve", "--listen", "127.0.0.1:0", "--store", replica,
                            "--outbox", os.path.join(work, "x")], capture_output=True, text=True, timeout=30)
        check(r.returncode != 0 and "read-only standby" in r.stderr, "a standby as --store: " + r.stderr.strip())
        # And a read store must be a standby: the primary given again is refused.
        r = subprocess.run([args.cloud, "serve", "--listen", "127.0.0.1:0", "--store", primary, "--read-store", primary,
                            "--outbox", os.path.join(work, "x")], capture_output=True, text=True, timeout=30)
        check(r.returncode != 0 and "is not a standby" in r.stderr, "the primary as --read-store: " + r.stderr.strip())

        instances = [Instance(args.cloud, work, "a", primary, []),
                     Instance(args.cloud, work, "b", primary, []),
                     Instance(args.cloud, work, "c", primary, ["--read-store", replica, "--max-replica-lag", "3000"])]
        for i in instances:
            i.start()
        nginx = find_nginx() if args.proxy == "auto" else None
        proxy = Nginx(nginx, work, [i.port for i in instances], args.nginx_mode) if nginx else LoopbackProxy([i.port for i in instances])
        if not wait_until(lambda: Client(proxy.port, timeout=2).call("GET", "/v1/health")[0] == 200, 20):
            raise RuntimeError(proxy.kind + " did not come up")
        print("fleet: 3 instances behind %s, replica for c" % proxy.kind, flush=True)

        # -- trusted proxy: players on other machines (source addresses) through the proxy.
        owner, guesser = Client(proxy.port, "127.0.0.3"), Client(proxy.port, "127.0.0.2")
        right = {"email": "ann@example.com", "password": "secret1"}
        wrong = {"email": "ann@example.com", "password": "nope!!"}
        check(owner.call("POST", "/v1/accounts:signUp", right)[0] == 200, "sign-up through the proxy")
        forged = {"X-Forwarded-For": "127.0.0.3"}  # the guesser claims the owner's address
        for _ in range(3):
            guesser.call("POST", "/v1/accounts:signInWithPassword", wrong, headers=forged)
        status, body = guesser.call("POST", "/v1/accounts:signInWithPassword", right)
        check(status == 429, "the guesser is limited after 3 failures (got %s)" % status)
        status, body = owner.call("POST", "/v1/accounts:signInWithPassword", right)
        check(status == 200, "the owner behind the same proxy is not locked out")
        if status == 200:
            owner.call("PUT", "/v1/db/users/%s/HighScore" % body["localId"], 100, body["idToken"])

        # -- players, each with a first best score, so every record is on the board.
        front = Client(proxy.port)
        players = []
        for n in range(12):
            status, body = front.call("POST", "/v1/accounts:signUp",
                                      {"email": "p%d@example.com" % n, "password": "secret1"})
            if not check(status == 200, "sign-up of player %d" % n):
                raise RuntimeError("no players")
            players.append((body["localId"], body["idToken"]))
            check(front.call("PUT", "/v1/db/users/%s/HighScore" % body["localId"], n, body["idToken"])[0] == 200,
                  "first score")

        # -- the load, an instance killed and restarted, PostgreSQL restarted.
        def restart_store():
            """Restarts PostgreSQL; returns the seconds until a write
            succeeds on every instance again."""
            asked = time.monotonic()
            r = subprocess.run([args.pgcluster, "restart", primary_dir], capture_output=True, text=True)
            check(r.returncode == 0, "PostgreSQL restart: " + r.stderr.strip())
            began = time.monotonic()
            restarts.append((asked, began))
            uid, token = players[0]
            writes = lambda: all(Client(i.port, timeout=5).call("PUT", "/v1/db/users/%s/probe" % uid, 1, token)[0] == 200
                                 for i in instances)
            check(wait_until(writes, 20), "every instance writes again after the restart")
            return time.monotonic() - began

        restarts = []  # (asked, PostgreSQL answering again) of each restart

        # -- an instance killed under load and started again.
        with Load(proxy.port, players) as load:
            time.sleep(1.5)
            instances[1].kill()
            killed_at = load.sent
            time.sleep(1.5)
            instances[1].start()
            time.sleep(1.0)

        # -- PostgreSQL restarted while the pools sit idle and full: the
        # connections it ends are found and replaced, so writes that need
        # every one of them at once all succeed.
        check(fill_pools(primary, instances, players) == 0, "writes that fill the pools before the restart")
        restart_store()
        failed = fill_pools(primary, instances, players)
        check(failed == 0, "%d writes failed on connections the restart left in the pools" % failed)

        # -- and under load.
        with Load(proxy.port, players, load) as load:
            time.sleep(1.0)
            recovered = restart_store()
            time.sleep(1.0)
        asked, back = restarts[-1]
        outage = load.outage(asked - 0.5)
        print("load: %d requests, %d acknowledged saves, %d not acknowledged (kill at request %d); "
              "writing again %.2f s after the PostgreSQL restart under load; clients saw failures for %.2f s "
              "(the restart itself took %.2f s)" %
              (load.sent, len(load.acked_saves), load.failed, killed_at, recovered, outage, back - asked), flush=True)
        # What the proxy adds to the store's own restart: an instance that
        # answered 503 for a moment must not be taken out of the rotation.
        check(outage < 0.5, "clients saw failures for %.2f s around the PostgreSQL restart (bound 0.5 s)" % outage)
        check(len(load.acked_saves) > 100, "the load ran (%d saves)" % len(load.acked_saves))

        # -- every acknowledged write is in the store.
        stored = {}
        for line in psql(primary, "SELECT path, value FROM nodes WHERE path LIKE 'users/%/save/%'").split():
            path, value = line.split("|")
            stored[path] = value
        missing = [(u, k, v) for u, k, v in load.acked_saves if stored.get("users/%s/save/%s" % (u, k)) != str(v)]
        check(not missing, "%d acknowledged saves missing, e.g. %s" % (len(missing), missing[:3]))
        best = dict(truth(primary))
        for uid, score in load.acked_score.items():
            check(score <= best.get(uid, -1) <= load.tried_score[uid],
                  "player %s: acknowledged best score %d, stored %s" % (uid, score, best.get(uid)))

        # -- every instance's scoreboard is the store's order (the replica's once it has caught up).
        want = truth(primary)
        check(len(want) == len(players) + 1, "one score per player in the store")
        token = players[0][1]
        for inst in instances:
            ok = wait_until(lambda: scoreboard(inst.port, token) == want, 15)
            check(ok, "instance %s's scoreboard equals the store's: %s vs %s" %
                  (inst.name, (scoreboard(inst.port, token) or [])[:3], want[:3]))

        # -- the replica serves the reads it may, never a player's own record.
        a_uid, a_token = players[1]
        b_token = players[2][1]
        c = Client(instances[2].port)
        # "Within the bound" is checked on an instance of its own whose bound
        # outlasts the whole run (the suite kills the test long before), so
        # a slow machine can never carry the read past it; c's 3 s bound is
        # what "past the bound" is checked on.
        patient = Instance(args.cloud, work, "d", primary,
                           ["--read-store", replica, "--max-replica-lag", str(PATIENT_LAG_MS)])
        instances.append(patient)
        patient.start()
        d = Client(patient.port)
        # After the primary's restart the standby streams again only once it
        # has reconnected: wait until it has replayed all there is, and the
        # instance has seen so.
        lsn = psql(primary, "SELECT pg_current_wal_lsn()").strip()
        check(wait_until(lambda: psql(replica, "SELECT pg_last_wal_replay_lsn() >= '%s'" % lsn).strip() == "t", 20),
              "the replica catches up")
        time.sleep(0.5)
        before = c.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=b_token)[1]
        psql(replica, "SELECT pg_wal_replay_pause()")
        check(c.call("PUT", "/v1/db/users/%s/HighScore" % a_uid, 99_000_000, a_token)[0] == 200,
              "a write through the replica's instance goes to the primary")
        # Every note of the primary's position taken from here on is past
        # what the paused replica holds.
        acked = time.monotonic()
        own = c.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=a_token)[1]
        check(own == 99_000_000, "a player's own read is the primary's (got %s)" % own)
        other = d.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=b_token)[1]
        check(other == before, "another player's read comes from the replica (got %s, it had %s)" %
              (other, before))
        check(d.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=a_token)[1] == 99_000_000,
              "a player's own read stays on the primary however long the bound")
        # Past the bound the replica is passed over.
        time.sleep(max(0.0, 3.5 - (time.monotonic() - acked)))
        other = c.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=b_token)[1]
        check(other == 99_000_000, "a replica behind its bound serves nothing (got %s)" % other)
        board = scoreboard(instances[2].port, token) or []
        check(board[:1] == [(a_uid, 99_000_000)], "the scoreboard of a lagging replica's instance is the primary's")
        psql(replica, "SELECT pg_wal_replay_resume()")

        # -- a replica gone is passed over: its reads go to the primary.
        subprocess.run([args.pgcluster, "stop", replica_dir], capture_output=True)
        status, other = c.call("GET", "/v1/db/users/%s/HighScore" % a_uid, token=b_token)
        check((status, other) == (200, 99_000_000), "a read with the replica down (got %s %s)" % (status, other))
        check((scoreboard(instances[2].port, token) or [])[:1] == [(a_uid, 99_000_000)],
              "the scoreboard with the replica down")
    except Exception as e:  # noqa: BLE001 - anything that stops the run is a failure to report
        check(False, "fleet: %s" % e)
    finally:
        if proxy:
            proxy.stop()
        for i in instances:
            i.stop()
        for d in (replica_dir, primary_dir):
            subprocess.run([args.pgcluster, "stop", d], capture_output=True)
        if not FAILURES:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("logs kept in " + work)
    print("fleet: %s in %.1f s" % ("passed" if not FAILURES else "%d failed" % len(FAILURES),
                                   time.monotonic() - began))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
