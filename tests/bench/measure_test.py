#!/usr/bin/env python3
"""The process benchmark's measuring helper against GNU time's own figures:
a trivial program's peak is the program's (about 1 MiB, not this
interpreter's), a program that touches a known amount shows that amount, and
CPU time counts work, not waiting."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "process"))
import measure  # noqa: E402

MIB = 1024


def touching(mib):
    """A program that writes mib MiB (each page touched) and holds them to its end."""
    return [sys.executable, "-c", f"b = bytearray(b'x' * ({mib} << 20)); print(len(b))"]


class MeasureAgainstTimeTool(unittest.TestCase):
    def test_a_trivial_programs_peak_is_its_own(self):
        for cores in (None, "0"):
            m = measure.measure(["/bin/true"], cores=cores)
            self.assertEqual(m.returncode, 0)
            self.assertTrue(m.exact_peak)
            # The interpreter that starts it holds over 10 MiB: none of that may show.
            self.assertLess(m.peak_kib, 4 * MIB, f"cores {cores}")
            self.assertAlmostEqual(m.peak_kib, measure.time_tool_peak_kib(["/bin/true"]), delta=MIB)

    def test_a_known_allocation_shows_in_full(self):
        base = measure.measure(touching(0))
        for mib in (16, 64):
            m = measure.measure(touching(mib))
            self.assertEqual(m.stdout.strip(), str(mib << 20).encode())
            # The bytes object and its copy into the bytearray: twice the size at the peak.
            grown = (m.peak_kib - base.peak_kib) / MIB
            self.assertGreater(grown, 2 * mib - 2, f"{mib} MiB")
            self.assertLess(grown, 2 * mib + 4, f"{mib} MiB")
            self.assertAlmostEqual(m.peak_kib, measure.time_tool_peak_kib(touching(mib)), delta=MIB)

    def test_cpu_time_counts_work_not_waiting(self):
        asleep = measure.measure(["sleep", "0.3"])
        self.assertGreaterEqual(asleep.wall, 0.3)
        self.assertLess(asleep.cpu, 0.05)
        busy = measure.measure([sys.executable, "-c",
                                "import time\nend = time.process_time() + 0.3\nwhile time.process_time() < end: pass"])
        self.assertGreater(busy.cpu, 0.28)
        self.assertLessEqual(busy.cpu, busy.wall + 0.01)

    def test_a_failed_run_is_reported_with_its_output(self):
        m = measure.measure(["sh", "-c", "echo out; echo err >&2; exit 3"])
        self.assertEqual(m.returncode, 3)
        self.assertEqual(m.stdout, b"out\n")
        self.assertEqual(m.stderr, b"err\n")
        self.assertGreater(m.peak_kib, 0)  # GNU time's note about the status is not taken for the figure


if __name__ == "__main__":
    if not os.access(measure.TIME_TOOL, os.X_OK):
        print(f"skipped: no {measure.TIME_TOOL}")
        sys.exit(77)
    unittest.main()
