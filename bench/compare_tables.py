#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares the results table of a build from before the table's columns
method_key, fit_limit, fit_ok and withheld with the current build's, for
bench/compare_builds.sh.

    compare_tables.py OLDER.csv CURRENT.csv

The older table had no method_key, fit_limit, fit_ok and withheld columns,
no row for a sample whose report withholds its results, a row of numbers
for a sample computed with a mineral no line had given (the zeros a state
starts with), and some warnings with the report's "* warning: ". The current
table must say the same in every other respect: its rows with results, on
the older columns, are the older rows (warnings without the prefix); a
withheld row has no result; fit_limit and fit_ok agree with mean_f. Exit
status 0 when they do; otherwise 1 and the first difference on stderr.
"""
import csv
import re
import sys

NEW_COLUMNS = ("method_key", "fit_limit", "fit_ok", "withheld")
# Columns a withheld row keeps.
KEPT = ("program", "method", "method_key", "sample", "pressure_kbar", "temperature_C",
        "warnings", "withheld")
PREFIX = re.compile(r"(^|; )\* warning: ")


def read(path):
    # Latin-1 keeps every byte of a name that is not UTF-8.
    with open(path, newline="", encoding="latin-1") as f:
        rows = list(csv.reader(f))
    if not rows:
        raise ValueError(f"{path}: no header row")
    return rows[0], [dict(zip(rows[0], row)) for row in rows[1:]]


def report_withholds(reason):
    # "garnet SiO2 below 20 wt %" (the report's rule) rather than "no garnet
    # analysis in this sample or before it".
    return any(not part.startswith("no ") for part in reason.split("; "))


def check_fit(row):
    mean_f, limit, ok = row["mean_f"], row["fit_limit"], row["fit_ok"]
    if mean_f == "" or mean_f == "nan":
        return limit == "" if mean_f == "" else ok == ""
    return ok == ("true" if float(mean_f) <= float(limit) else "false")


def compare(older_path, current_path):
    older_header, older = read(older_path)
    header, current = read(current_path)
    projected = [c for c in header if c not in NEW_COLUMNS]
    if projected != older_header:
        return f"columns differ: {older_header} and {projected}"
    i = 0
    for n, row in enumerate(current, start=2):
        reason = row["withheld"]
        if reason:
            filled = [c for c in header if c not in KEPT and row[c] != ""]
            if filled:
                return f"{current_path}:{n}: withheld row has {filled[0]}"
            if report_withholds(reason):
                continue  # the older table had no row
            if i >= len(older) or older[i]["sample"] != row["sample"]:
                return f"{current_path}:{n}: no older row of sample {row['sample']!r}"
            i += 1  # the older row's numbers came from nothing
            continue
        if not check_fit(row):
            return f"{current_path}:{n}: fit_ok {row['fit_ok']!r} for mean_f {row['mean_f']!r}"
        if i >= len(older):
            return f"{current_path}:{n}: no older row"
        old = dict(older[i], warnings=PREFIX.sub(r"\1", older[i]["warnings"]))
        for c in older_header:
            if old[c] != row[c]:
                return f"{current_path}:{n}: {c} {row[c]!r}, older {old[c]!r}"
        i += 1
    if i != len(older):
        return f"{older_path}: {len(older) - i} older rows more"
    return None


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    difference = compare(argv[1], argv[2])
    if difference:
        print(difference, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
