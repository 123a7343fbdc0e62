# SPDX-License-Identifier: GPL-3.0-or-later
"""Results a pandas user can trust: one row per sample, no numbers where a
sample's calculation had nothing to compute from (the reason instead, or an
InputError when no sample could have results), the method's key, the limit of
the fit and whether it is kept, warnings as sentences and as a list."""
import math

import pandas as pd
import pytest

import ormic
from conftest import EXAMPLES, read_csv_table, run_batch

RESULT_COLUMNS = ["R1_logfO2", "R1_sigma", "R1_dFMQ", "FMQ_logfO2", "mean_logfO2", "mean_sigma",
                  "mean_dFMQ", "mean_f", "fit_limit"]


def garnet_frame():
    return ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")


def spinel_frame():
    return ormic.read_samples(EXAMPLES / "spinel_peridotite.txt")


def phases_as(frame, phases):
    frame = frame.copy()
    frame["phase"] = phases
    return frame


# Analyses from which no sample could have results, in a fresh state.
@pytest.mark.parametrize("program, make, message", [
    ("vantor", spinel_frame,
     r"^no sample has a garnet \(g\) line, so none has results: is this a brenmar file\?$"),
    ("brenmar", garnet_frame,
     r"^no sample has a spinel \(sp\) line, so none has results: is this a vantor file\?$"),
    ("vantor", lambda: phases_as(garnet_frame(), math.nan),
     r"^no sample has a garnet \(g\), an orthopyroxene \(opx\) or an olivine \(ol\) line, so "
     r"none has results$"),
    ("vantor", lambda: phases_as(garnet_frame(), ["g", "opx", "cpx"] * 6),
     r"^no sample has an olivine \(ol\) line, so none has results$"),
])
def test_no_numbers_from_nothing(program, make, message):
    analyses = make()
    with pytest.raises(ormic.InputError, match=message):
        getattr(ormic, program)(analyses)
    with pytest.raises(ormic.InputError, match=message):
        ormic.report(analyses, program=program)


def test_a_sample_before_any_of_its_mineral_is_withheld_with_the_reason(tmp_path):
    # The first sample gives no olivine; the second does, and the third uses
    # the second's.
    frame = garnet_frame().iloc[:9].copy()
    frame.loc[2, "phase"] = "cpx"
    frame.loc[8, "phase"] = "Amph"
    results = ormic.vantor(frame)
    assert len(results) == 3
    assert list(results["withheld"]) == ["no olivine analysis in this sample or before it", "", ""]
    assert results.loc[0, RESULT_COLUMNS].isna().all()
    assert results.loc[0, "fit_ok"] is pd.NA
    assert results.loc[[1, 2], RESULT_COLUMNS].notna().all().all()
    assert results.loc[2, "warnings_list"] == [
        'unknown phase name "Amph"; line not used',
        "no ol line in this sample; the stored ol analysis was used"]
    # As the program's table has it.
    path = tmp_path / "first.csv"
    frame.to_csv(path, index=False)
    (report,) = run_batch("vantor", [path], csv_table=True)
    header, rows = read_csv_table(report.with_suffix(".csv"))
    assert [row[header.index("withheld")] for row in rows] == list(results["withheld"])
    assert [row[header.index("warnings")] for row in rows] == list(results["warnings"])


def test_a_sample_the_report_withholds_has_its_row_and_the_reason():
    frame = garnet_frame()
    frame.loc[3, "SiO2"] = 19.5  # KV-02's garnet
    results = ormic.vantor(frame)
    assert len(results) == 6
    assert results.loc[1, "withheld"] == "garnet SiO2 below 20 wt %"
    assert results.loc[1, RESULT_COLUMNS].isna().all()
    assert (results.loc[1, "sample"], results.loc[1, "pressure_kbar"]) == (
        "KV-02 coarse garnet harzburgite", 42.6)
    assert (results["withheld"].drop(index=1) == "").all()


@pytest.mark.parametrize("program, example, method, key, limit", [
    ("vantor", garnet_frame, "2016", "2016", 1.61),
    ("vantor", garnet_frame, "1995", "1995", None),
    ("brenmar", spinel_frame, "2016", "2016", 1.73),
    ("brenmar", spinel_frame, "1990", "1990", None),
])
def test_method_key_and_fit(program, example, method, key, limit):
    results = getattr(ormic, program)(example(), method=method)
    assert set(results["method_key"]) == {key}
    assert results["fit_ok"].dtype == "boolean"
    if limit is None:
        assert results["fit_limit"].isna().all() and results["fit_ok"].isna().all()
    else:
        assert set(results["fit_limit"]) == {limit}
        assert list(results["fit_ok"]) == list(results["mean_f"] <= limit)
        assert results["fit_ok"].notna().all()


def test_warnings_are_sentences_without_the_report_prefix():
    frame = garnet_frame()
    frame.loc[0, "Fe2O3"] = 0.0  # the garnet's Fe3+ estimated from T
    results = ormic.vantor(frame)
    assert results.loc[0, "warnings_list"] == ["garnet Fe3 estimated from temperature"]
    assert results.loc[0, "warnings"] == "garnet Fe3 estimated from temperature"
    assert "* warning" not in ormic.vantor(frame).to_csv()
    assert "* warning: garnet Fe3 estimated from temperature" in ormic.report(frame)
