# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared fixtures of the tests of the Python module: where the sources and the
built programs are, and the programs' own output to compare with.

ctest sets ORMIC_SOURCE_DIR, ORMIC_BIN_DIR and PYTHONPATH (the built module);
by hand from the worktree:
    PYTHONPATH=build/python /usr/bin/python3 -m pytest tests/python
"""
import csv
import io
import math
import os
import pathlib
import shutil
import subprocess

import pandas as pd
import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("ORMIC_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("ORMIC_BIN_DIR", SOURCE_DIR / "build" / "bin"))
EXAMPLES = SOURCE_DIR / "examples"
GOLDEN = SOURCE_DIR / "tests" / "golden"

# (program, example, method, golden report)
EXAMPLE_RUNS = [
    ("vantor", "garnet_peridotite", "2016", "garnet_peridotite_2016.txt"),
    ("vantor", "garnet_peridotite", "1995", "garnet_peridotite_1995.txt"),
    ("brenmar", "spinel_peridotite", "2016", "spinel_peridotite_2016.txt"),
    ("brenmar", "spinel_peridotite", "1990", "spinel_peridotite_1990.txt"),
]


def run_batch(program, files, method="2016", csv_table=False):
    """Runs the built program in batch mode on the given sample files (in one
    state, in order); returns the report paths it prints."""
    args = [str(BIN_DIR / program), "--batch"]
    if method != "2016":
        args.append("--old-method")
    if csv_table:
        args.append("--csv")
    done = subprocess.run(args + [str(f) for f in files], capture_output=True, text=True,
                          check=True)
    return [pathlib.Path(line) for line in done.stdout.splitlines()]


def read_csv_table(path):
    """The program's results table as (header, rows of text fields)."""
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


TEXT_COLUMNS = ("program", "method", "method_key", "sample", "warnings", "withheld")


def field_value(text, column):
    """A field of the table as the data frame holds it: text columns as they
    stand, fit_ok as True, False or None (pandas' NA), numbers through
    float(), an empty number field as NaN."""
    if column in TEXT_COLUMNS:
        return text
    if column == "fit_ok":
        return {"true": True, "false": False, "": None}[text]
    return float(text) if text else math.nan


def same_value(a, b):
    if b is None:
        return a is pd.NA
    if isinstance(a, float) and isinstance(b, float):
        return (math.isnan(a) and math.isnan(b)) or a == b
    return a == b


@pytest.fixture
def copy_example(tmp_path):
    """Copies a bundled example into a temporary folder (the programs write
    their reports beside it)."""
    def copy(name, as_name=None):
        target = tmp_path / (as_name or name + ".txt")
        shutil.copy(EXAMPLES / (name + ".txt"), target)
        return target
    return copy
