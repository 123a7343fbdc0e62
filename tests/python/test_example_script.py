# SPDX-License-Identifier: GPL-3.0-or-later
"""The plotting example runs without a display and draws its PNG."""
import os
import subprocess
import sys

import ormic
from conftest import EXAMPLES


def test_example_draws_delta_fmq_png(tmp_path):
    plot = tmp_path / "dfmq.png"
    env = dict(os.environ, MPLCONFIGDIR=str(tmp_path),
               PYTHONPATH=os.path.dirname(ormic.__file__))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND"):
        env.pop(name, None)
    done = subprocess.run([sys.executable, str(EXAMPLES / "plot_delta_fmq.py"),
                           str(EXAMPLES / "garnet_peridotite.txt"), str(plot)],
                          capture_output=True, text=True, check=True, cwd=tmp_path, env=env)
    assert plot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert plot.stat().st_size > 5000
    # The table it prints has one line per sample of the example.
    assert sum("KV-0" in line for line in done.stdout.splitlines()) == 6
