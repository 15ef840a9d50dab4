#!/usr/bin/env python3
"""Writes per second of a fleet: one instance direct and three behind a load
balancer (nginx when installed, else the fleet test's loopback proxy), all
on one PostgreSQL cluster started here (fsync off, like the test cluster),
each figure measured in the same run; then the failures a client sees while
one of the three is killed (-9) under load and started again.

Scoreboard reads (the top ten and the reader's own rank) go to one instance
direct, through nginx to one and to three, with the CPU PostgreSQL spent per
answer, and nginx serving a file of the answer's size is measured beside them.

The board is read twice, each instance restarted between: first with every
request sent to a worker (`--reads-on-workers`, as before the connection loop
answered kept reads), then as served by default, so the two compare in one run.

usage: bench/cloud/fleet.py [BUILD_DIR]     (SECONDS_EACH=10 CLIENTS=32 BOARD_CLIENTS=64 to tune;
       INSTANCE_CORES="2-4 5-7 8-10" keeps each instance on cores of its own, BOARD_ONLY=1 skips the writes,
       NGINX_WORKERS=2 the worker processes of each nginx)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "cloud"))
import fleet_test as fleet  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    secs = os.environ.get("SECONDS_EACH", "10")
    clients = os.environ.get("CLIENTS", "32")
    board_clients = os.environ.get("BOARD_CLIENTS", "64")
    cloud = os.path.join(build, "app", "pillfall-cloud", "pillfall-cloud")
    pgcluster = os.path.join(build, "tests", "cloud", "pf_test_pgcluster")
    writes = os.path.join(build, "bench", "cloud", "bench_cloud_writes")
    work = tempfile.mkdtemp(prefix="pf-fleet-bench-")
    os.chmod(work, 0o755)
    pg = os.path.join(work, "pg")
    instances, proxy = [], None
    try:
        subprocess.run([pgcluster, "start", pg], check=True, capture_output=True)
        url = open(os.path.join(pg, "url")).read().strip()
        instances = [fleet.Instance(cloud, work, n, url, [], threads=32, pool=32) for n in "abc"]
        for i, cores in zip(instances, os.environ.get("INSTANCE_CORES", "").split()):
            i.cores = cores
        for i in instances:
            i.start()
        nginx = fleet.find_nginx()
        ports = [i.port for i in instances]
        nginx_workers = int(os.environ.get("NGINX_WORKERS", "2"))
        proxy = fleet.Nginx(nginx, work, ports, workers=nginx_workers) if nginx else fleet.LoopbackProxy(ports)
        fleet.wait_until(lambda: fleet.Client(proxy.port).call("GET", "/v1/health")[0] == 200, 20)

        def bench(port, field, extra=(), width=clients):
            out = subprocess.run([writes, "--target", str(port), "--field", field, "--clients", width,
                                  "--seconds", secs] + list(extra), capture_output=True, text=True)
            return (out.stdout or out.stderr).strip()

        board_only = os.environ.get("BOARD_ONLY") == "1"
        # Health and readiness of one instance while 64 clients keep all its workers busy.
        stop = threading.Event()
        waits = {"/v1/health": [], "/v1/ready": []}

        def probe():
            c = fleet.Client(instances[0].port)
            while not stop.is_set():
                for path, times in waits.items():
                    t = time.monotonic()
                    status, _ = c.call("GET", path)
                    times.append((time.monotonic() - t) * 1000 if status == 200 else float("inf"))
                time.sleep(0.01)

        if not board_only:
            prober = threading.Thread(target=probe)
            prober.start()
            busy = bench(instances[0].port, "save", width="64")
            stop.set()
            prober.join()
            for path, times in waits.items():
                times.sort()
                print("%s while 64 clients write to one instance: p50 %.2f ms, p99 %.2f ms, max %.2f ms (%d probes)" %
                      (path, times[len(times) // 2], times[int(len(times) * 0.99)], times[-1], len(times)), flush=True)
            print("  (the load: %s)" % busy, flush=True)

        # Scoreboard reads (top ten and the reader's rank) and what they cost PostgreSQL.
        def pg_cpu():
            """CPU seconds of the cluster's server and its backends so far."""
            master = open(os.path.join(pg, "data", "postmaster.pid")).readline().strip()
            total = 0
            for entry in os.listdir("/proc"):
                try:
                    fields = open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()
                except (OSError, IndexError):
                    continue
                if entry == master or fields[1] == master:
                    total += int(fields[11]) + int(fields[12])
            return total / os.sysconf("SC_CLK_TCK")

        # nginx to one instance, with a file of the board answer's size beside it.
        board_ports = [("direct to one instance", instances[0].port)]
        one = None
        if nginx:
            static = os.path.join(work, "static")
            os.makedirs(static)
            os.chmod(static, 0o755)
            one = fleet.Nginx(nginx, work, ports[:1], extra="\n        location /static/ { root %s; }" % work,
                              name="nginx-one", workers=nginx_workers)
            fleet.wait_until(lambda: fleet.Client(one.port).call("GET", "/v1/health")[0] == 200, 20)
            board_ports.append(("through nginx to one", one.port))
        board_ports.append(("through %s to three" % proxy.kind, proxy.port))
        for mode, flag in (("every request on a worker", ["--reads-on-workers"]), ("kept reads on the loop", [])):
            for i in instances:
                i.stop()
                i.extra = flag
                i.start()
            print("load average %s; %s:" % (open("/proc/loadavg").read().split()[0], mode), flush=True)
            for name, port in board_ports:
                fleet.wait_until(lambda: fleet.Client(port).call("GET", "/v1/health")[0] == 200, 20)
                before = pg_cpu()
                line = bench(port, "board", width=board_clients)
                used = pg_cpu() - before
                answers = int(line.split("(")[1].split()[0]) if "(" in line else 0
                print("  %s: %s; PostgreSQL CPU %.4f ms per answer" % (name, line, used * 1000 / max(answers, 1)),
                      flush=True)
        if one:
            # The answer's size as a player's client sees it, in a file nginx serves itself.
            reader = fleet.Client(instances[0].port)
            _, account = reader.call("POST", "/v1/accounts:signUp", {"email": "size@bench.invalid", "password": "bench1"})
            conn = __import__("http.client").client.HTTPConnection("127.0.0.1", instances[0].port)
            conn.request("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10",
                         headers={"Authorization": "Bearer " + account["idToken"]})
            size = len(conn.getresponse().read())
            with open(os.path.join(static, "board.json"), "w") as f:
                f.write("x" * size)
            os.chmod(os.path.join(static, "board.json"), 0o644)
            print("nginx, a static file of the same size (%d bytes): %s" %
                  (size, bench(one.port, "board", ["--path", "/static/board.json"], width=board_clients)), flush=True)
            one.stop()
        print("load average %s" % open("/proc/loadavg").read().split()[0], flush=True)
        if board_only:
            return

        for field in ("save", "HighScore"):
            print("direct to one instance:   " + bench(instances[0].port, field), flush=True)
            print("through %s to three: " % proxy.kind + bench(proxy.port, field), flush=True)

        # The kill: a third of the way in, one instance goes; two thirds in, it is back.
        third = float(secs) / 3

        def chaos():
            time.sleep(third)
            instances[1].kill()
            time.sleep(third)
            instances[1].start()

        t = threading.Thread(target=chaos)
        t.start()
        print("through %s, one of three killed and restarted: " % proxy.kind +
              bench(proxy.port, "save", ["--timeout", "5"]), flush=True)
        t.join()
    finally:
        if proxy:
            proxy.stop()
        for i in instances:
            i.stop()
        subprocess.run([pgcluster, "stop", pg], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
