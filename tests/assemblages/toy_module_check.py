# SPDX-License-Identifier: GPL-3.0-or-later
"""The Python module built with the made-up assemblage of toy_assemblage.cpp:
it offers the assemblage as it offers vantor and brenmar."""

import pandas
import pytest

import ormic

OXIDES = ["SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"]
LINES = {
    "ol": [40.8, 0, 0, 0, 0.001, 8.9, 0.13, 49.5, 0.1, 0, 0],
    "opx": [55.0, 0.1, 4.0, 0.5, 0.4, 5.6, 0.13, 33.0, 0.8, 0.1, 0],
    "cpx": [52.0, 0.4, 5.5, 0.8, 1.0, 2.5, 0.08, 16.0, 20.5, 1.2, 0],
}


def analyses():
    rows = []
    for sample, pressure, temperature in [("T-1", 30.0, 1100.0), ("T-2", 25.0, 1000.0)]:
        for phase, values in LINES.items():
            rows.append({"sample": sample, "pressure_kbar": pressure, "temperature_C": temperature,
                         "phase": phase, **dict(zip(OXIDES, values))})
    return pandas.DataFrame(rows)


def test_the_assemblage_has_its_function_and_its_columns():
    results = ormic.toy(analyses())
    assert list(results["program"]) == ["toy", "toy"]
    assert list(results["method"]) == ["Made-up example 2026"] * 2
    assert [c for c in results.columns if c.startswith("R")] == ["R1_logfO2", "R1_sigma", "R1_dFMQ"]
    assert results["mean_logfO2"].isna().all()


def test_results_agree_with_the_report_and_a_session():
    frame = analyses()
    results = ormic.toy(frame)
    text = ormic.report(frame, program="toy")
    assert text.startswith("Output from program toy (made up for the tests)\n")
    printed = [float(line.split()[1]) for line in text.splitlines() if line.startswith("      R1")]
    assert printed == pytest.approx(list(results["R1_logfO2"]), abs=0.005)
    session = ormic.Session("toy")
    assert session.program == "toy"
    assert session.run(frame)["R1_logfO2"].tolist() == results["R1_logfO2"].tolist()


def test_unknown_program_lists_every_registered_one():
    with pytest.raises(ValueError, match='"vantor", "brenmar" or "toy"'):
        ormic.Session("garnet")
