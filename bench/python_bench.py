#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Samples per second through ormic.vantor() on a data frame, against the
batch mode on the same sample file (reading, calculation, report and --csv
table written to disk).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [COUNT] [BUILD_DIR]

COUNT defaults to 100000; the file comes from BUILD_DIR/bin/make_samples.
Reading the file into the frame (read_samples) is timed on its own.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import pandas  # noqa: F401  (imported before the timing)

import ormic


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    build = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else "build")
    with tempfile.TemporaryDirectory() as work:
        sample_file = pathlib.Path(work) / "samples.txt"
        with open(sample_file, "wb") as f:
            subprocess.run([str(build / "bin" / "make_samples"), "garnet", str(count)],
                           stdout=f, check=True)

        start = time.perf_counter()
        subprocess.run([str(build / "bin" / "vantor"), "--batch", "--csv", str(sample_file)],
                       stdout=subprocess.DEVNULL, check=True)
        batch = time.perf_counter() - start

        start = time.perf_counter()
        analyses = ormic.read_samples(sample_file)
        reading = time.perf_counter() - start

        start = time.perf_counter()
        results = ormic.vantor(analyses)
        module = time.perf_counter() - start
        assert len(results) == count, len(results)

    print(f"samples: {count}")
    print(f"batch mode (vantor --batch --csv):   {batch:8.2f} s  {count / batch:10.0f} samples/s")
    print(f"ormic.read_samples (file to frame):  {reading:8.2f} s")
    print(f"ormic.vantor (frame to results):     {module:8.2f} s  {count / module:10.0f} samples/s")
    print(f"ormic.vantor / batch mode:           {batch / module:8.2f}x")
    print(f"peak memory of this process: {peak_rss_mb():.0f} MB")


def peak_rss_mb():
    with open(f"/proc/{os.getpid()}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


if __name__ == "__main__":
    main()
