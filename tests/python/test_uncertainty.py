# SPDX-License-Identifier: GPL-3.0-or-later
"""The uncertainties of P and T and the Monte-Carlo check through the module:
the batch program's bytes and columns for the same settings, a frame's own
sigma columns, and the errors of bad settings."""
import math
import shutil
import subprocess

import pytest

import ormic
from conftest import BIN_DIR, EXAMPLES, field_value, read_csv_table, same_value

SETTINGS = [
    ("vantor", "garnet_peridotite", dict(sigma_t=50, sigma_p=2, monte_carlo=300, seed=7),
     ["--sigma-t", "50", "--sigma-p", "2", "--monte-carlo", "300", "--seed", "7"]),
    ("brenmar", "spinel_peridotite", dict(pt=True, sigma_pt=True),
     ["--pt", "--sigma-pt"]),
    ("brenmar", "spinel_peridotite", dict(method="1990", sigma_t=30.5, monte_carlo=100),
     ["--old-method", "--sigma-t", "30.5", "--monte-carlo", "100"]),
]


@pytest.mark.parametrize("program, example, kwargs, args", SETTINGS)
def test_report_and_frame_equal_the_batch_run(tmp_path, program, example, kwargs, args):
    sample_file = tmp_path / f"{example}.txt"
    shutil.copy(EXAMPLES / f"{example}.txt", sample_file)
    subprocess.run([str(BIN_DIR / program), "--batch", "--csv", *args, str(sample_file)],
                   capture_output=True, check=True)
    analyses = ormic.read_samples(sample_file, program=program)
    text = ormic.report(analyses, program=program, **kwargs)
    assert text.encode() == (tmp_path / f"{example}_o.txt").read_bytes()

    frame = getattr(ormic, program)(analyses, **kwargs)
    header, rows = read_csv_table(tmp_path / f"{example}_o.csv")
    columns = [c for c in frame.columns if c != "warnings_list"]
    assert columns == header
    for column in ("mean_sigma_pt", "R1_sigma_pt", "temperature_sigma_C"):
        assert column in header
        for row, value in zip(rows, frame[column]):
            assert same_value(float(value), field_value(row[header.index(column)], column))


def test_monte_carlo_columns_agree_with_the_first_order_on_clean_samples():
    analyses = ormic.read_samples(EXAMPLES / "spinel_peridotite.txt", program="brenmar")
    frame = ormic.brenmar(analyses, sigma_t=50, sigma_p=2, monte_carlo=2000, threads=2)
    for _, row in frame.iterrows():
        # The first order before the scaling by the fit, which draws do not know.
        own = row.mean_sigma / max(row.mean_f, 1)
        linear = math.sqrt(own ** 2 + row.mean_sigma_pt ** 2 - row.mean_sigma ** 2)
        assert row.mc_n == 2000 and row.mc_failed == 0
        assert abs(row.mc_mean_logfO2_sd / linear - 1) < 0.1
        assert row.mc_mean_logfO2_p16 < row.mc_mean_logfO2_p50 < row.mc_mean_logfO2_p84
        assert row.mc_note == ""
    again = ormic.brenmar(analyses, sigma_t=50, sigma_p=2, monte_carlo=2000, threads=1)
    assert again.equals(frame)


def test_a_frames_own_sigma_columns_are_used():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    analyses["temperature_sigma_C"] = 40.0
    analyses["pressure_sigma_kbar"] = 1.5
    own = ormic.vantor(analyses)
    assert (own.temperature_sigma_C == 40).all() and (own.pressure_sigma_kbar == 1.5).all()
    # A run-wide sigma only stands in for samples without their own.
    analyses.loc[analyses["sample"] == analyses["sample"].iloc[0], "temperature_sigma_C"] = math.nan
    mixed = ormic.vantor(analyses, sigma_t=80)
    assert mixed.temperature_sigma_C.tolist()[:2] == [80, 40]
    assert (mixed.mean_sigma_pt >= mixed.mean_sigma).all()


@pytest.mark.parametrize("kwargs, error, text", [
    (dict(sigma_t=-1), ValueError, "sigma_t: a standard deviation must be a number of 0 or more"),
    (dict(sigma_p=math.inf), ValueError, "sigma_p: a standard deviation must be"),
    (dict(sigma_t="50"), TypeError, "sigma_t must be a number, not str"),
    (dict(monte_carlo=0), ValueError, "whole number from 1 to 100000, not '0'"),
    (dict(monte_carlo=100001), ValueError, "whole number from 1 to 100000, not '100001'"),
    (dict(monte_carlo=2.5), TypeError, "monte_carlo must be an int, not float"),
    (dict(seed=3), ValueError, "seed: goes with monte_carlo"),
    (dict(monte_carlo=10, seed=-1), ValueError, "seed: the seed must be a whole number"),
    (dict(sigma_pt="yes"), TypeError, "sigma_pt must be True, False or None"),
])
def test_bad_settings_are_refused(kwargs, error, text):
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    with pytest.raises(error, match=text.replace("(", r"\(")):
        ormic.vantor(analyses, **kwargs)


def test_without_settings_the_columns_are_those_of_before():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    columns = list(ormic.vantor(analyses).columns)
    assert not any(c.endswith("_sigma_pt") or c.startswith("mc_") for c in columns)
