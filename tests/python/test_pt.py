# SPDX-License-Identifier: GPL-3.0-or-later
"""P and T from the analyses through the module: the same report and table as
the batch programs with --pt, the P-T frame of ormic.pt(), and the pairings
a program does not offer."""
import shutil
import subprocess

import pandas as pd
import pytest

import ormic
from conftest import BIN_DIR, EXAMPLES, read_csv_table, field_value, same_value

PT_COLUMNS = ["sample", "pt_pair", "pt_status", "pt_iterations", "pressure_kbar",
              "temperature_C", "pressure_given_kbar", "temperature_given_C", "warnings"]


def batch_with_pt(tmp_path, program, example, pairing):
    sample_file = tmp_path / f"{example}.txt"
    shutil.copy(EXAMPLES / f"{example}.txt", sample_file)
    subprocess.run([str(BIN_DIR / program), "--batch", "--csv", "--pt", pairing, str(sample_file)],
                   capture_output=True, check=True)
    return sample_file, tmp_path / f"{example}_o.txt", tmp_path / f"{example}_o.csv"


@pytest.mark.parametrize("program, example, pairing", [
    ("vantor", "garnet_peridotite", "NG09:NG85"),
    ("vantor", "garnet_peridotite", "HA84:BKN"),
    ("brenmar", "spinel_peridotite", "BA91"),
    ("brenmar", "spinel_peridotite", "OW87"),
])
def test_report_and_frame_equal_the_batch_run(tmp_path, program, example, pairing):
    sample_file, report, table = batch_with_pt(tmp_path, program, example, pairing)
    analyses = ormic.read_samples(sample_file, program=program)
    text = ormic.report(analyses, program=program, pt=pairing)
    assert text.encode("utf-8", "surrogateescape") == report.read_bytes()

    frame = getattr(ormic, program)(analyses, pt=pairing)
    header, rows = read_csv_table(table)
    assert list(frame.columns)[:len(header)] == header
    assert "pt_pair" in header and "temperature_given_C" in header
    for r, row in enumerate(rows):
        for column, text_field in zip(header, row):
            expected = (text_field if column in ("pt_pair", "pt_status")
                        else field_value(text_field, column))
            assert same_value(frame[column].iloc[r], expected), column

    p_t = ormic.pt(analyses, program, pairing)
    assert list(p_t.columns) == PT_COLUMNS
    pd.testing.assert_frame_equal(p_t, frame[PT_COLUMNS])
    assert set(p_t["pt_pair"]) == {pairing}


def test_without_pt_nothing_changes():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    plain = ormic.vantor(analyses)
    assert "pt_pair" not in plain.columns
    pd.testing.assert_frame_equal(ormic.vantor(analyses, pt=None), plain)
    pd.testing.assert_frame_equal(ormic.vantor(analyses, pt=False), plain)
    assert ormic.report(analyses, pt=False) == ormic.report(analyses)
    # True is the program's default pairing; the session takes pt per run.
    session = ormic.Session("vantor")
    pd.testing.assert_frame_equal(session.run(analyses, pt=True),
                                  ormic.vantor(analyses, pt="NG09:NG85"))
    assert "pt_pair" not in session.run(analyses).columns


@pytest.mark.parametrize("call, words", [
    (lambda a: ormic.vantor(a, pt="BA91"), ["BA91", "NG09", "HA84"]),
    (lambda a: ormic.vantor(a, pt="NG09:XX"), ["XX", "NG85", "BKN"]),
    (lambda a: ormic.pt(a, "brenmar", "NG09"), ["NG09", "BA91", "OW87"]),
])
def test_a_pairing_the_program_does_not_offer_is_a_value_error(call, words):
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    with pytest.raises(ValueError) as error:
        call(analyses)
    assert all(w in str(error.value) for w in words), str(error.value)


def test_pt_must_be_a_pairing_text():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    with pytest.raises(TypeError, match="pt must be a str"):
        ormic.vantor(analyses, pt=2016)


def test_a_frame_without_pressure_and_temperature_takes_them_from_the_analyses():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    bare = analyses.drop(columns=["pressure_kbar", "temperature_C"])
    with pytest.raises(ormic.InputError, match="no pressure column"):
        ormic.vantor(bare)
    solved = ormic.pt(bare)
    given = ormic.pt(analyses)
    assert solved["pressure_given_kbar"].isna().all()
    assert solved["temperature_given_C"].isna().all()
    converged = given["pt_status"] == "converged"
    assert converged.all()
    pd.testing.assert_series_equal(solved["temperature_C"], given["temperature_C"])
    pd.testing.assert_series_equal(solved["pressure_kbar"], given["pressure_kbar"])
