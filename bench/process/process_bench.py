#!/usr/bin/env python3
"""Whole-process figures of the game's binary: what a player, a test or a
replay pays, start-up included. Each figure is the median of several runs.
Peak memory and CPU time are each process's own (measure.py: GNU time's
peak, wait4's CPU time), never this interpreter's.

  bench/process/process_bench.py BUILD_DIR [--cores 0,1] [--runs 5] [--quick]

--cores runs every process under `taskset -c CORES` (a small machine).
The window's figures are taken twice: on SDL's offscreen driver, and in a
real X server without a GPU (a private Xvfb: GL there is a software
rasterizer, as in a virtual machine or a remote desktop), when Xvfb is there.
"""
import argparse
import contextlib
import json
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def run(cmd, env=None, cores=None):
    m = measure.measure(cmd, env=env, cores=cores)
    if m.returncode != 0:
        sys.exit(f"failed ({m.returncode}): {' '.join(cmd)}\n{m.stderr.decode(errors='replace')}")
    return m


def median(values):
    return statistics.median(values)


def spread(values, scale=1000.0, unit="ms", digits=0):
    return (f"{median(values) * scale:.{digits}f} {unit} "
            f"(range {min(values) * scale:.{digits}f}-{max(values) * scale:.{digits}f})")


def first_frame_after_start(m):
    """Seconds from the fork to the game's first presented frame (--first-frame-time)."""
    for line in m.stdout.decode(errors="replace").splitlines():
        if line.startswith("first frame "):
            return float(line.split()[4]) - m.started
    sys.exit("no first-frame time in the game's output")


def bare_start_screen_folder(game, root, name, env, cores):
    """A data folder whose next launches (the second and third) show the bare
    start screen: the first launch shows How to play, the fifth, tenth and
    twentieth on the review prompt."""
    data = os.path.join(root, name)
    run([game, "--data-dir", data, "--cloud", "off", "--mute", "--frames", "60"], env=env, cores=cores)
    return data


def window_figures(game, label, env, a, where, tmp):
    print(f"-- window, {label}")
    level_first = [game, "--level", "20", "--mute", "--cloud", "off", "--data-dir", os.path.join(tmp, "first")]
    presented, walls = [], []
    for _ in range(a.runs):
        # A few frames: a paced window's very first one may come before the game's first step.
        m = run(level_first + ["--frames", "3", "--first-frame-time"], env=env, cores=a.cores)
        presented.append(first_frame_after_start(m))
        walls.append(m.wall)
    print(f"start to the first frame of the game presented (level 20){where}: {spread(presented)}; "
          f"3 frames and exit {spread(walls)}")
    shot = os.path.join(tmp, "first.png")
    walls = [run(level_first + ["--frames", "1", "--screenshot", shot], env=env, cores=a.cores).wall
             for _ in range(a.runs)]
    print(f"the same frame saved as a PNG, process exit{where}: {spread(walls)}")
    if a.quick:
        return
    level = [game, "--level", "20", "--data-dir", os.path.join(tmp, "level"), "--cloud", "off", "--autoplay",
             "--frames", "1200"]
    m = run(level, env=env, cores=a.cores)
    print(f"20 s level (1200 paced frames, autoplay, dummy sound){where}: peak RSS {m.peak_mib:.1f} MiB, "
          f"{100 * m.cpu / m.wall:.1f} % of a core (CPU time of the process over its wall time, start-up included)")
    m = run(level + ["--mute"], env=env, cores=a.cores)
    print(f"the same muted (no samples made){where}: peak RSS {m.peak_mib:.1f} MiB, {100 * m.cpu / m.wall:.1f} % of a core")
    # The frame loop alone on the bare start screen: the difference between a
    # long and a short run takes the start-up out. Muted, and with the menu's
    # music playing into the dummy sound device.
    for name, extra in (("muted", ["--mute"]), ("with its music", [])):
        data = bare_start_screen_folder(game, tmp, f"idle-{label}-{len(extra)}", env, a.cores)
        base = [game, "--data-dir", data, "--cloud", "off"] + extra
        short = run(base + ["--frames", "120"], env=env, cores=a.cores)
        long = run(base + ["--frames", "720"], env=env, cores=a.cores)
        loop = (long.cpu - short.cpu) / max(long.wall - short.wall, 1e-6)
        print(f"idle bare start screen, {name}{where}: frame loop {100 * loop:.1f} % of a core "
              f"(720 frames with start-up: {100 * long.cpu / long.wall:.1f} %, peak RSS {long.peak_mib:.1f} MiB)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--cores")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="skip the 20 s window runs and the idle menu")
    ap.add_argument("--no-x", action="store_true", help="skip the X server's figures")
    a = ap.parse_args()
    game = os.path.join(a.build, "app", "pillfall", "pillfall")
    where = f" (cores {a.cores})" if a.cores else ""
    if not os.access(measure.TIME_TOOL, os.X_OK):
        print(f"note: no {measure.TIME_TOOL}: peaks are wait4's, which include this interpreter's (about 14 MiB)")

    headless = [game, "--headless", "--level", "0", "--frames", "0"]
    runs = [run(headless, cores=a.cores) for _ in range(a.runs)]
    print(f"headless --frames 0{where}: {spread([m.wall for m in runs], digits=1)} wall, "
          f"peak RSS {median([m.peak_mib for m in runs]):.1f} MiB")

    # Whole autoplayed level-20 games at speed 3, one process per seed.
    rates = []
    for r in range(a.runs):
        frames = 0
        total = 0.0
        for seed in range(1 + 4 * r, 5 + 4 * r):
            m = run([game, "--headless", "--level", "20", "--speed", "3", "--seed", str(seed),
                     "--autoplay", "--until-end"], cores=a.cores)
            frames += json.loads(m.stdout)["frame"]
            total += m.wall
        rates.append(frames / total)
    print(f"autoplayed level-20 games at speed 3, whole processes{where}: {median(rates):,.0f} frames/s")

    with tempfile.TemporaryDirectory() as tmp:
        offscreen = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        window_figures(game, "offscreen driver", offscreen, a, where, os.path.join(tmp, "offscreen"))
        with (contextlib.nullcontext(None) if a.no_x else measure.xvfb()) as display:
            if not display:
                print("-- window, X server: skipped" + ("" if a.no_x else " (no Xvfb)"))
                return
            x = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=display, SDL_AUDIODRIVER="dummy")
            window_figures(game, "X server without a GPU (Xvfb)", x, a, where, os.path.join(tmp, "x"))


if __name__ == "__main__":
    main()
