"""What one process costs: its wall time, its own CPU time and its own peak
resident memory, that child's alone: neither this interpreter nor an earlier
child counts (see measure). A command under `taskset` is still the same
process (taskset execs it).

Also a private X server (Xvfb) for window runs that should draw into a real
X display rather than the offscreen driver.
"""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

TIME_TOOL = "/usr/bin/time"


@dataclass
class Measured:
    wall: float       # seconds, from just before the fork to the reaping
    cpu: float        # seconds of user and system time of the child (and anything it waited for)
    peak_kib: int     # the child's own resident high-water mark (ru_maxrss)
    returncode: int
    stdout: bytes
    stderr: bytes
    started: float    # time.monotonic() just before the fork: the game's monotonic stamps compare with it
    exact_peak: bool  # False: peak_kib is an upper bound (see measure)

    @property
    def peak_mib(self):
        return self.peak_kib / 1024.0


def measure(cmd, env=None, cores=None):
    """Runs cmd to its end and returns what it cost (a failed run is returned too).

    The peak comes from GNU time (/usr/bin/time) when it is there: a child this
    interpreter forks keeps the interpreter's own high-water mark through exec
    (the kernel folds the old memory's peak into the new program's), so wait4's
    figure here could never show less than about 14 MiB. GNU time forks from a
    1 MiB process. The CPU time is wait4's (microseconds) of that process, which
    has waited for the command; GNU time's own share is a millisecond or so.
    Without GNU time the peak is wait4's, an upper bound (`exact_peak` False).
    """
    cmd = list(cmd)
    if cores:
        cmd = ["taskset", "-c", cores] + cmd
    # Output to files, not pipes: a child that fills a pipe nobody reads would
    # stall, and reading pipes here would need threads around wait4.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as report:
        exact = os.access(TIME_TOOL, os.X_OK)
        if exact:
            cmd = [TIME_TOOL, "-o", report.name, "-f", "%M"] + cmd
        started = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - started
        proc.returncode = os.waitstatus_to_exitcode(status)  # reaped here: keep Popen from waiting again
        peak = usage.ru_maxrss
        if exact:
            # GNU time writes "Command exited with non-zero status N" above the figure on a failure.
            lines = report.read().split()
            peak = int(lines[-1]) if lines and lines[-1].isdigit() else 0
        out.seek(0)
        err.seek(0)
        return Measured(wall=wall, cpu=usage.ru_utime + usage.ru_stime, peak_kib=peak,
                        returncode=proc.returncode, stdout=out.read(), stderr=err.read(), started=started,
                        exact_peak=exact)


def time_tool_peak_kib(cmd):
    """The same figure as /usr/bin/time reports it (GNU time's %M), for checking measure()."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run([TIME_TOOL, "-o", report.name, "-f", "%M"] + list(cmd),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


@contextlib.contextmanager
def xvfb(size="1920x1080x24"):
    """A private X server for the duration; yields its DISPLAY (':N'), or None without Xvfb."""
    exe = shutil.which("Xvfb")
    if not exe:
        yield None
        return
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen([exe, "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        yield ":" + number
    finally:
        server.terminate()
        server.wait()
