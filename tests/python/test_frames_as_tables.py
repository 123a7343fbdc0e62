# SPDX-License-Identifier: GPL-3.0-or-later
"""A data frame is a table that happens to be in memory: the spellings,
units, empty cells, layouts and odd sheets a table may have give the same
samples in a frame, and read_samples reads its own output back."""
import io
import math

import numpy as np
import pandas as pd
import pytest

import ormic
from conftest import EXAMPLES

OXIDES = ["SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"]


def garnet_frame():
    return ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")


def spelled(frame, **replacements):
    """The frame with its phases spelled otherwise (g="Grt", ...)."""
    frame = frame.copy()
    frame["phase"] = [replacements.get(p, p) for p in frame["phase"]]
    return frame


def first_rows_only(frame, columns):
    """P and T on a sample's first row only, the others empty."""
    frame = frame.copy()
    frame.loc[frame.index % 3 != 0, columns] = math.nan
    return frame


def with_k2o(frame, values):
    frame = frame.astype({"K2O": object})
    frame["K2O"] = values
    return frame


def wide(frame, column):
    """One row per sample, the oxide columns of each mineral named by
    column(tag, oxide)."""
    rows = []
    for start in range(0, len(frame), 3):
        group = frame.iloc[start:start + 3]
        row = {"Sample": group.iloc[0]["sample"], "P": group.iloc[0]["pressure_kbar"],
               "T": group.iloc[0]["temperature_C"]}
        for _, analysis in group.iterrows():
            for oxide in OXIDES:
                row[column(analysis["phase"].upper(), oxide)] = analysis[oxide]
        rows.append(row)
    return pd.DataFrame(rows)


def with_units_row(frame):
    """P in GPa and T in kelvin, as the units row under the header says."""
    table = frame.rename(columns={"pressure_kbar": "P", "temperature_C": "T"}).astype(object)
    table["P"] = [f"{p / 10:.3f}" for p in frame["pressure_kbar"]]
    table["T"] = [f"{t + 273.15:.2f}" for t in frame["temperature_C"]]
    units = {"sample": "", "P": "GPa", "T": "K", "phase": "", **{o: "wt%" for o in OXIDES}}
    return pd.concat([pd.DataFrame([units]), table], ignore_index=True)


# Each variant says what the garnet example says, as a table might.
VARIANTS = [
    ("phases spelled as tables spell them",
     lambda f: spelled(f, g="Grt", opx="Opx", ol="Ol")),
    ("phases in other spellings", lambda f: spelled(f, g="G", opx=" orthopyroxene ",
                                                    ol="OLIVINE")),
    ("headers of a spreadsheet", lambda f: f.rename(columns={
        "sample": "Sample name", "pressure_kbar": "P (kbar)", "temperature_C": "T (\u00b0C)",
        "phase": "Mineral", "FeO": "FeOt"})),
    ("GPa and kelvin", lambda f: f.assign(pressure_kbar=(f["pressure_kbar"] / 10).round(4),
                                          temperature_C=(f["temperature_C"] + 273.15).round(2))
     .rename(columns={"pressure_kbar": "P (GPa)", "temperature_C": "T (K)"})),
    ("P and T on the first row of a sample",
     lambda f: first_rows_only(f, ["pressure_kbar", "temperature_C"])),
    ("below detection", lambda f: with_k2o(f, ["n.d.", "<0.01", "bdl", "-", None, math.nan] * 3)),
    ("an empty Fe2O3 for 0", lambda f: f.assign(Fe2O3=f["Fe2O3"].replace(0.0, math.nan))),
    ("columns in another order, and others", lambda f: f[list(reversed(f.columns))]
     .assign(Total=100.0, NiO=0.3)),
    ("a units row under the header", with_units_row),
    ("rows sorted by phase", lambda f: f.sort_values(
        "phase", key=lambda p: p.map({"g": 0, "opx": 1, "ol": 2}), kind="stable")),
    ("the wide layout, GT_SiO2", lambda f: wide(f, lambda t, o: f"{t}_{o}")),
    ("the wide layout, SiO2 (GT)", lambda f: wide(f, lambda t, o: f"{o} ({t})")),
    ("the wide layout, GTSiO2", lambda f: wide(f, lambda t, o: f"{t}{o}")),
]


@pytest.mark.parametrize("name, make", VARIANTS, ids=[v[0] for v in VARIANTS])
def test_a_frame_reads_as_a_table_would(name, make):
    frame = garnet_frame()
    variant = make(frame)
    assert ormic.report(variant) == ormic.report(frame)
    pd.testing.assert_frame_equal(ormic.vantor(variant, method="1995"),
                                  ormic.vantor(frame, method="1995"))


def test_example_tables_in_both_layouts_give_the_results_of_their_sample_files(tmp_path):
    for program, example in [("vantor", "garnet_peridotite"), ("brenmar", "spinel_peridotite")]:
        from_file = ormic.read_samples(EXAMPLES / f"{example}.txt")
        expected = getattr(ormic, program)(from_file)
        tables = [EXAMPLES / f"{example}.{suffix}" for suffix in ("xlsx", "ods", "csv")]
        wide_csv = tmp_path / f"{example}_wide.csv"
        wide(from_file, lambda t, o: f"{o}_{t.lower()}").to_csv(wide_csv, index=False)
        for table in tables + [wide_csv]:
            got = getattr(ormic, program)(ormic.read_samples(table))
            pd.testing.assert_frame_equal(got, expected, check_exact=True, obj=table.name)


@pytest.mark.parametrize("example", ["garnet_peridotite.txt", "garnet_peridotite.xlsx",
                                     "spinel_peridotite.ods", "spinel_peridotite.csv"])
def test_read_samples_reads_its_own_output_back(tmp_path, example):
    frame = ormic.read_samples(EXAMPLES / example)
    # Every row carries its sample's conditions, a table's too.
    assert frame["pressure_kbar"].notna().all() and frame["temperature_C"].notna().all()
    pd.testing.assert_frame_equal(ormic.read_samples(io.StringIO(frame.to_csv())), frame)
    frame.to_csv(tmp_path / "again.csv", index=False)
    pd.testing.assert_frame_equal(ormic.read_samples(tmp_path / "again.csv"), frame)


def test_notes_below_the_data_are_left_out_with_a_warning(tmp_path):
    frame = garnet_frame()
    notes = pd.DataFrame({"sample": [None, "Analyses by EPMA, 15 kV, 20 nA", "Source: this study"]})
    with_notes = pd.concat([frame, notes], ignore_index=True)
    with pytest.warns(ormic.InputWarning, match=r'^2 rows below the data, after an empty row, '
                      r'taken for notes and not read: row 19 "Analyses by EPMA, 15 kV, 20 nA"; '
                      r'row 20 "Source: this study"$'):
        assert ormic.report(with_notes) == ormic.report(frame)
    path = tmp_path / "noted.csv"
    with_notes.to_csv(path, index=False)
    with pytest.warns(ormic.InputWarning, match=str(path) + ": 2 rows below the data"):
        pd.testing.assert_frame_equal(ormic.read_samples(path), frame)


@pytest.mark.parametrize("column, value, message", [
    ("FeO", -0.5, r"^negative oxide values, computed as they are: row 4, column FeO \(-0.5\)$"),
    ("pressure_kbar", 0.0, r"^a pressure of 0 kbar or less: row 3, column pressure_kbar \(0\)$"),
    ("temperature_C", -300.0, r"^a temperature at or below absolute zero \(-273.15 deg C\): "
                              r"row 3, column temperature_C \(-300\)$"),
])
def test_values_no_one_means_give_a_warning(column, value, message):
    frame = garnet_frame()
    rows = [4] if column == "FeO" else [3, 4, 5]
    frame.loc[rows, column] = value
    with pytest.warns(ormic.InputWarning, match=message) as caught:
        ormic.vantor(frame)
    assert len(caught) == 1


def test_integer_and_nullable_columns_are_numbers():
    frame = garnet_frame()
    typed = frame.astype({"temperature_C": "Int64", "K2O": "Float64"})
    typed.loc[1, "K2O"] = pd.NA
    pd.testing.assert_frame_equal(ormic.vantor(typed), ormic.vantor(frame))
    assert typed["temperature_C"].dtype != np.float64


def with_sigmas(frame, temperature, pressure):
    """The frame with a sample's 1 sigma of T and P on its first row."""
    first = frame.index % 3 == 0
    return frame.assign(temperature_sigma_C=[temperature if f else math.nan for f in first],
                        pressure_sigma_kbar=[pressure if f else math.nan for f in first])


@pytest.mark.parametrize("pt", [None, "NG09:NG85"])
def test_sigma_columns_of_a_frame_are_read(pt):
    # Read as a table's sigma T and sigma P are: the results are those of the
    # frame without them, with the uncertainties of P and T added.
    frame = garnet_frame()
    plain = ormic.vantor(frame, pt=pt)
    with_sigmas_frame = ormic.vantor(with_sigmas(frame, 25.0, 1.5), pt=pt)
    pd.testing.assert_frame_equal(with_sigmas_frame[list(plain.columns)], plain)
    given = with_sigmas_frame.dropna(subset=["mean_logfO2"])
    assert len(given) > 0
    if pt is None:
        assert (given.temperature_sigma_C == 25).all() and (given.pressure_sigma_kbar == 1.5).all()
    else:  # from the thermobarometers, NG09's own 35 K among them
        assert (given.temperature_sigma_C > 35).all()
    assert (given.mean_sigma_pt >= given.mean_sigma).all()


@pytest.mark.parametrize("column, value", [
    ("temperature_sigma_C", -5.0),
    ("pressure_sigma_kbar", "abc"),
])
def test_a_sigma_no_standard_deviation_can_have_is_refused_naming_its_cell(column, value):
    frame = with_sigmas(garnet_frame(), 25.0, 1.5).astype({column: object})
    frame.loc[3, column] = value
    shown = "-5" if value == -5.0 else value
    with pytest.raises(ormic.InputError,
                       match=rf'^row 3, column {column}: a standard deviation must be a number '
                             rf'of 0 or more, not "{shown}"$'):
        ormic.vantor(frame)
