#!/usr/bin/env python3
"""Writes per second of a fleet: one instance direct and three behind a load
balancer (nginx when installed, else the fleet test's loopback proxy), all
on one PostgreSQL cluster started here (fsync off, like the test cluster),
each figure measured in the same run; then the failures a client sees while
one of the three is killed (-9) under load and started again.

usage: bench/cloud/fleet.py [BUILD_DIR]     (SECONDS_EACH=10 CLIENTS=32 to tune)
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
        for i in instances:
            i.start()
        nginx = fleet.find_nginx()
        ports = [i.port for i in instances]
        proxy = fleet.Nginx(nginx, work, ports) if nginx else fleet.LoopbackProxy(ports)
        fleet.wait_until(lambda: fleet.Client(proxy.port).call("GET", "/v1/health")[0] == 200, 20)

        def bench(port, field, extra=(), width=clients):
            out = subprocess.run([writes, "--target", str(port), "--field", field, "--clients", width,
                                  "--seconds", secs] + list(extra), capture_output=True, text=True)
            return (out.stdout or out.stderr).strip()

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

        for name, port in (("direct to one instance", instances[0].port), ("through %s to three" % proxy.kind, proxy.port)):
            before = pg_cpu()
            line = bench(port, "board")
            used = pg_cpu() - before
            answers = int(line.split("(")[1].split()[0]) if "(" in line else 0
            print("%s: %s; PostgreSQL CPU %.3f ms per answer" % (name, line, used * 1000 / max(answers, 1)), flush=True)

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
