#!/usr/bin/env python3
"""Whole-process figures of the game's binary: what a player, a test or a
replay pays, start-up included. Each figure is the median of several runs.

  bench/process/process_bench.py BUILD_DIR [--cores 0,1] [--runs 5] [--quick]

--cores runs every process under `taskset -c CORES` (a small machine).
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, env=None, cores=None):
    """Wall seconds, peak resident KiB and CPU seconds of one process."""
    if cores:
        cmd = ["taskset", "-c", cores] + cmd
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(cmd)}\n{proc.stderr.decode(errors='replace')}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    # ru_maxrss of children is the largest of any child so far, so each run is measured alone below.
    return wall, cpu, proc.stdout


def peak_rss_mib(cmd, env=None, cores=None):
    """Peak resident memory of one process, read by a fresh interpreter so no earlier child counts."""
    probe = ("import resource,subprocess,sys;"
             "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL,check=True);"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    if cores:
        cmd = ["taskset", "-c", cores] + cmd
    out = subprocess.run([sys.executable, "-c", probe] + cmd, env=env, stdout=subprocess.PIPE, check=True).stdout
    return int(out) / 1024.0


def median(values):
    return statistics.median(values)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--cores")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="skip the 20 s window run and the idle menu")
    a = ap.parse_args()
    game = os.path.join(a.build, "app", "pillfall", "pillfall")
    window_env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    where = f" (cores {a.cores})" if a.cores else ""

    headless = [game, "--headless", "--level", "0", "--frames", "0"]
    walls = [run(headless, cores=a.cores)[0] for _ in range(a.runs)]
    rss = median([peak_rss_mib(headless, cores=a.cores) for _ in range(a.runs)])
    print(f"headless --frames 0{where}: {median(walls) * 1000:.1f} ms wall "
          f"(range {min(walls) * 1000:.1f}-{max(walls) * 1000:.1f}), peak RSS {rss:.1f} MiB")

    # Whole autoplayed level-20 games at speed 3, one process per seed.
    rates = []
    for r in range(a.runs):
        frames = 0
        total = 0.0
        for seed in range(1 + 4 * r, 5 + 4 * r):
            wall, _, out = run([game, "--headless", "--level", "20", "--speed", "3", "--seed", str(seed),
                                "--autoplay", "--until-end"], cores=a.cores)
            frames += json.loads(out)["frame"]
            total += wall
        rates.append(frames / total)
    print(f"autoplayed level-20 games at speed 3, whole processes{where}: {median(rates):,.0f} frames/s")

    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "first.png")
        data = os.path.join(tmp, "data")
        first = [game, "--level", "20", "--mute", "--data-dir", data, "--cloud", "off", "--screenshot", shot, "--frames", "1"]
        walls = [run(first, env=window_env, cores=a.cores)[0] for _ in range(a.runs)]
        print(f"window start to first drawn frame (offscreen, saved as PNG, process exit){where}: "
              f"{median(walls) * 1000:.0f} ms (range {min(walls) * 1000:.0f}-{max(walls) * 1000:.0f})")
        if a.quick:
            return
        level = [game, "--level", "20", "--data-dir", data, "--cloud", "off", "--autoplay", "--frames", "1200"]
        rss = peak_rss_mib(level, env=window_env, cores=a.cores)
        print(f"window peak RSS over a 20 s level (1200 paced frames, autoplay, dummy sound){where}: {rss:.1f} MiB")
        # The same without sound: what the pictures, the window and the game hold, the synthesized audio apart.
        rss = peak_rss_mib(level + ["--mute"], env=window_env, cores=a.cores)
        print(f"window peak RSS over a 20 s level, muted (no samples made){where}: {rss:.1f} MiB")
        idle = [game, "--data-dir", data, "--cloud", "off", "--mute", "--frames", "300"]
        wall, cpu, _ = run(idle, env=window_env, cores=a.cores)
        print(f"window on the start screen, 300 frames{where}: {wall:.2f} s wall, {100 * cpu / wall:.1f} % of a core")
        # The frame loop alone: the difference between a long and a short run
        # takes the start-up out. Muted, and with the menu's music playing
        # into the dummy sound device.
        for label, extra in (("muted", ["--mute"]), ("with its music", [])):
            base = [game, "--data-dir", data, "--cloud", "off"] + extra
            short_wall, short_cpu, _ = run(base + ["--frames", "120"], env=window_env, cores=a.cores)
            long_wall, long_cpu, _ = run(base + ["--frames", "720"], env=window_env, cores=a.cores)
            loop = (long_cpu - short_cpu) / max(long_wall - short_wall, 1e-6)
            print(f"window frame loop on the idle start screen, {label}{where}: {100 * loop:.1f} % of a core")


if __name__ == "__main__":
    main()
