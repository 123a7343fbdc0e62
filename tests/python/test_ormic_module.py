# SPDX-License-Identifier: GPL-3.0-or-later
"""The module against the programs: the same reports byte for byte, the same
results table value for value, the same state over several runs, and input
errors that name their row."""
import ast
import inspect
import io
import math
import re
import subprocess
import sys
import threading

import numpy as np
import pandas as pd
import pytest

import ormic
from conftest import (EXAMPLE_RUNS, EXAMPLES, GOLDEN, SOURCE_DIR, field_value, read_csv_table,
                      run_batch, same_value)

OXIDES = ["SiO2", "TiO2", "Al2O3", "Cr2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O"]
COLUMNS = ["sample", "pressure_kbar", "temperature_C", "phase"] + OXIDES


def compute(program, analyses, method):
    return getattr(ormic, program)(analyses, method=method)


def assert_frame_equals_table(frame, header, rows):
    """The frame has the table's columns and values, and the warnings as a
    list besides."""
    assert list(frame.columns) == header + ["warnings_list"]
    assert len(frame) == len(rows)
    for i, row in enumerate(rows):
        for column, text in zip(header, row):
            expected = field_value(text, column)
            got = frame.at[i, column]
            assert same_value(got, expected), f"row {i}, {column}: {got!r} != {expected!r}"
        assert "; ".join(frame.at[i, "warnings_list"]) == frame.at[i, "warnings"]


# A second sample file whose only sample gives no olivine: its results depend
# on the olivine stored by the run before.
NO_OLIVINE_SAMPLE = """NO-OL garnet, opx and cpx only
40.1 1150
41.70 0.10 21.40 2.90 0.70 6.90 0.34 20.80 5.00 0.04 0.00 g
57.50 0.05 0.85 0.30 0.33 4.50 0.11 35.20 0.60 0.13 0.00 opx
54.20 0.30 2.80 1.20 0.00 2.60 0.08 16.90 19.80 1.70 0.00 cpx
"""
WITHOUT_OLIVINE = ("SiO2 TiO2 Al2O3 Cr2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O phase\n"
                   + NO_OLIVINE_SAMPLE + "*\n")


# --- reading sample files -------------------------------------------------

def test_read_samples_gives_one_row_per_mineral_line_in_reading_order():
    frame = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    assert list(frame.columns) == COLUMNS
    assert len(frame) == 18
    assert list(frame["phase"][:3]) == ["g", "opx", "ol"]
    first = frame.iloc[0]
    assert first["sample"] == "KV-01 coarse garnet lherzolite"
    assert (first["pressure_kbar"], first["temperature_C"]) == (35.2, 1045.0)
    assert [first[o] for o in OXIDES] == [41.92, 0.04, 21.86, 2.74, 0.62, 6.71, 0.36, 20.71,
                                          5.02, 0.03, 0.00]
    last = frame.iloc[17]
    assert (last["sample"], last["pressure_kbar"], last["FeO"]) == (
        "KV-06 deep sheared lherzolite", 61.4, 9.84)
    for column in COLUMNS[1:2] + COLUMNS[2:3] + OXIDES:
        assert frame[column].dtype == np.float64


def test_read_samples_keeps_name_bytes_and_blanks(tmp_path):
    path = tmp_path / "odd.txt"
    body = "".join(f"41 0 0 0 0 0 0 0 0 0 0 {p}\n" for p in ("g", " opx ,", "ol"))
    path.write_bytes(b"header\n  Gr\xfcn 1 \n30\n1000 extra\n" + body.encode() + b"*\n")
    frame = ormic.read_samples(path)
    assert frame.at[0, "sample"].encode("utf-8", "surrogateescape") == b"  Gr\xfcn 1 "
    assert list(frame["phase"]) == ["g", "opx", "ol"]
    # The report names the sample with the file's bytes.
    text = ormic.report(frame)
    assert b"  Gr\xfcn 1 " in text.encode("utf-8", "surrogateescape")


@pytest.mark.parametrize("text, where, cause", [
    ("h\nA\n30 1000\n41 0 0 0 0 12,5 0 0 0 0 0 g\n", ":4:", 'invalid number "12,5"'),
    ("h\nA\n30 1000\n" + "41 0 0 0 0 0 0 0 0 0 0 g\n" * 3, ":", "end"),
])
def test_read_samples_stops_where_the_programs_stop(tmp_path, text, where, cause):
    path = tmp_path / "bad.txt"
    path.write_text(text)
    with pytest.raises(ormic.InputError) as error:
        ormic.read_samples(path)
    message = str(error.value)
    assert message.startswith(str(path) + where)
    assert cause in message


def test_read_samples_of_a_missing_file_is_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError) as error:
        ormic.read_samples(tmp_path / "missing.txt")
    assert error.value.filename == str(tmp_path / "missing.txt")


def test_read_samples_takes_streams_and_lists_of_files():
    example = EXAMPLES / "garnet_peridotite.txt"
    expected = ormic.read_samples(example)
    workbook = ormic.read_samples(EXAMPLES / "garnet_peridotite.xlsx")
    # A stream says what it is by its name, or else by its content.
    with open(example, "rb") as stream:
        pd.testing.assert_frame_equal(ormic.read_samples(stream), expected)
    pd.testing.assert_frame_equal(ormic.read_samples(io.StringIO(example.read_text())), expected)
    for name in ("garnet_peridotite.xlsx", "garnet_peridotite.ods", "garnet_peridotite.csv"):
        stream = io.BytesIO((EXAMPLES / name).read_bytes())
        pd.testing.assert_frame_equal(ormic.read_samples(stream), workbook)
    both = ormic.read_samples([example, str(EXAMPLES / "spinel_peridotite.csv")])
    assert len(both) == 18 + 15
    assert list(both["sample"][17:19]) == ["KV-06 deep sheared lherzolite",
                                           "SP-11 fertile spinel lherzolite"]


def test_an_old_excel_workbook_is_refused_with_a_word_on_what_to_do(tmp_path):
    compound_file = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504)
    for name in ("old.xls", "old.txt"):
        (tmp_path / name).write_bytes(compound_file)
        with pytest.raises(ormic.InputError, match=r"\(\.xls\) cannot be read: save it as \.xlsx"):
            ormic.read_samples(tmp_path / name)


# --- the same numbers and reports as the programs ------------------------

@pytest.mark.parametrize("program, example, method, golden", EXAMPLE_RUNS)
def test_report_equals_the_golden_report(program, example, method, golden):
    analyses = ormic.read_samples(EXAMPLES / f"{example}.txt", program=program)
    text = ormic.report(analyses, program=program, method=method)
    assert text.encode() == (GOLDEN / golden).read_bytes()


@pytest.mark.parametrize("program, example, method, golden", EXAMPLE_RUNS)
def test_results_equal_the_csv_table(copy_example, program, example, method, golden):
    sample_file = copy_example(example)
    (report,) = run_batch(program, [sample_file], method=method, csv_table=True)
    header, rows = read_csv_table(report.with_suffix(".csv"))
    frame = compute(program, ormic.read_samples(sample_file), method)
    assert_frame_equals_table(frame, header, rows)


@pytest.mark.parametrize("program, example", [("vantor", "garnet_peridotite"),
                                              ("brenmar", "spinel_peridotite")])
@pytest.mark.parametrize("suffix", ["xlsx", "ods", "csv"])
def test_example_tables_read_as_their_sample_files(program, example, suffix):
    from_file = ormic.read_samples(EXAMPLES / f"{example}.txt", program=program)
    from_table = ormic.read_samples(EXAMPLES / f"{example}.{suffix}", program=program)
    assert list(from_table.columns) == COLUMNS
    for column in ["sample", "phase"] + OXIDES:
        assert list(from_table[column]) == list(from_file[column]), column
    # A table may give P and T on a sample's first row only.
    pd.testing.assert_frame_equal(compute(program, from_table, "2016"),
                                  compute(program, from_file, "2016"))


def test_a_sheet_is_only_for_spreadsheets():
    with pytest.raises(ValueError, match="is for spreadsheets"):
        ormic.read_samples(EXAMPLES / "garnet_peridotite.txt", sheet="Sheet1")
    with pytest.raises(ormic.InputError, match='no sheet named "Nope"'):
        ormic.read_samples(EXAMPLES / "garnet_peridotite.xlsx", sheet="Nope")


def test_results_of_a_frame_typed_in_by_hand_equal_those_of_the_file():
    # P and T on the first row of each sample only, the rest left empty (NaN or
    # None), the frame given as a dict of lists.
    frame = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    typed = {c: list(frame[c]) for c in COLUMNS}
    for i in range(len(frame)):
        if i % 3:
            typed["pressure_kbar"][i] = math.nan
            typed["temperature_C"][i] = None
    pd.testing.assert_frame_equal(ormic.vantor(typed), ormic.vantor(frame))


def test_warnings_and_missing_phases_as_in_the_table(tmp_path):
    # The second sample takes the olivine of the first.
    path = tmp_path / "odd.txt"
    example = (EXAMPLES / "garnet_peridotite.txt").read_text()
    path.write_text(example[:example.index("KV-02")] + NO_OLIVINE_SAMPLE + "*\n")
    (report,) = run_batch("vantor", [path], csv_table=True)
    header, rows = read_csv_table(report.with_suffix(".csv"))
    frame = ormic.vantor(ormic.read_samples(path))
    assert frame.at[1, "warnings_list"] == [
        "no ol line in this sample; the stored ol analysis was used"]
    assert_frame_equals_table(frame, header, rows)


# --- one state over several runs -----------------------------------------

def test_session_over_two_runs_equals_one_batch_of_two_files(copy_example, tmp_path):
    first = copy_example("garnet_peridotite")
    second = tmp_path / "second.txt"
    second.write_text(WITHOUT_OLIVINE)
    reports = run_batch("vantor", [first, second], csv_table=True)
    header, rows = read_csv_table(reports[1].with_suffix(".csv"))

    stored = "no sample has an olivine \\(ol\\) line; the olivine stored by an earlier run was used"
    session = ormic.Session("vantor")
    session.report(ormic.read_samples(first))
    with pytest.warns(ormic.InputWarning, match=stored):
        assert session.report(ormic.read_samples(second)) == reports[1].read_text()
    # The olivine stored by the first run is what makes the difference: alone,
    # no sample could have results.
    with pytest.raises(ormic.InputError, match="no sample has an olivine \\(ol\\) line, so none"):
        ormic.report(ormic.read_samples(second))

    session = ormic.Session("vantor")
    session.run(ormic.read_samples(first))
    with pytest.warns(ormic.InputWarning, match=stored):
        assert_frame_equals_table(session.run(ormic.read_samples(second)), header, rows)


def test_a_failed_run_leaves_the_session_state_as_it_was(copy_example, tmp_path):
    first = copy_example("garnet_peridotite")
    second = tmp_path / "second.txt"
    second.write_text(WITHOUT_OLIVINE)
    reports = run_batch("vantor", [first, second])

    session = ormic.Session("vantor")
    session.run(ormic.read_samples(first))
    bad = ormic.read_samples(EXAMPLES / "spinel_peridotite.txt").iloc[:2]
    with pytest.raises(ormic.InputError):
        session.run(bad)
    with pytest.raises(ValueError):
        session.run(ormic.read_samples(second), method="1990")
    with pytest.warns(ormic.InputWarning):
        assert session.report(ormic.read_samples(second)) == reports[1].read_text()


def test_a_run_without_results_leaves_the_session_as_it_was(tmp_path):
    # The garnet and orthopyroxene of a run that raised are not stored.
    path = tmp_path / "second.txt"
    path.write_text(WITHOUT_OLIVINE)
    session = ormic.Session("vantor")
    with pytest.raises(ormic.InputError, match="olivine"):
        session.run(ormic.read_samples(path))
    olivine_only = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt").iloc[:3].copy()
    olivine_only["phase"] = ["ol", "ol", "cpx"]
    with pytest.raises(ormic.InputError, match=r"no sample has a garnet \(g\) or an "
                       r"orthopyroxene \(opx\) line, so none has results"):
        session.run(olivine_only)


def test_session_switches_method_between_runs():
    analyses = ormic.read_samples(EXAMPLES / "spinel_peridotite.txt")
    session = ormic.Session("brenmar")
    old = session.run(analyses, method="1990")
    new = session.run(analyses)
    assert set(old["method"]) == {"Bryndzia & Wood 1990"}
    assert old["mean_logfO2"].isna().all() and old["R2_logfO2"].isna().all()
    pd.testing.assert_frame_equal(new, ormic.brenmar(analyses))


def test_concurrent_calls_give_the_sequential_results():
    analyses = ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")
    analyses = pd.concat([analyses] * 20, ignore_index=True)
    analyses["sample"] = [f"{s} #{i // 3}" for i, s in enumerate(analyses["sample"])]
    expected = ormic.vantor(analyses)
    results = [None] * 4
    def work(k):
        results[k] = ormic.vantor(analyses)
    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for frame in results:
        pd.testing.assert_frame_equal(frame, expected)


# --- input errors ----------------------------------------------------------

def garnet_frame():
    return ormic.read_samples(EXAMPLES / "garnet_peridotite.txt")


def with_cell(row, column, value):
    frame = garnet_frame().astype({column: object})
    frame.at[row, column] = value
    return frame


@pytest.mark.parametrize("make, message", [
    (lambda: with_cell(7, "MgO", "20,5"), 'row 7, column MgO: invalid number "20,5"'),
    (lambda: with_cell(2, "SiO2", math.inf), 'row 2, column SiO2: invalid number "inf"'),
    (lambda: with_cell(3, "pressure_kbar", "deep"),
     'row 3, column pressure_kbar: invalid number "deep"'),
    (lambda: with_cell(4, "pressure_kbar", 40.0),
     "row 4, column pressure_kbar: pressure 40 differs from 42.6"),
    (lambda: with_cell(0, "sample", None), "row 0, column sample: no sample name"),
    (lambda: garnet_frame().drop(columns=["FeO", "phase"]),
     "no header row (a row with a sample, a phase and a SiO2 column, or"),
    (lambda: garnet_frame().iloc[:0], "no analyses"),
    (lambda: garnet_frame().drop(index=4), "row 3 (position 3), column sample: sample \"KV-02"),
    (lambda: garnet_frame().set_index("phase"), "no header row"),
    (lambda: with_cell(4, "FeO", "x").set_index(pd.Index([f"r{i}" for i in range(18)])),
     'row \'r4\' (position 4), column FeO: invalid number "x"'),
    (lambda: garnet_frame().rename(columns={"temperature_C": "Temp"}),
     "no temperature column (headed T, T (C), Temperature or T (K), for example)"),
])
def test_input_errors_name_row_column_and_cause(make, message):
    analyses = make()
    with pytest.raises(ormic.InputError, match="^" + message.replace("(", r"\(")
                       .replace(")", r"\)")):
        ormic.vantor(analyses)
    with pytest.raises(ValueError):
        ormic.report(analyses)


@pytest.mark.parametrize("call", [
    lambda a: ormic.vantor(a, method="1990"),
    lambda a: ormic.brenmar(a, method="1995"),
    lambda a: ormic.report(a, program="garnet"),
    lambda a: ormic.Session("spinel"),
    lambda a: ormic.reactions("vantor", "1990"),
])
def test_unknown_programs_and_methods_are_value_errors(call):
    with pytest.raises(ValueError) as error:
        call(garnet_frame())
    assert not isinstance(error.value, ormic.InputError)


@pytest.mark.parametrize("call, message", [
    (lambda a: ormic.vantor(a, method=2016), "method must be a str such as \"2016\", not int"),
    (lambda a: ormic.vantor(a, methd="1995"), "vantor() got an unexpected keyword argument 'methd'"),
    (lambda a: ormic.report(a, "vantor", "2016", None, None, None, None, None, None, None, 1),
     "report() takes at most 10 arguments (11 given)"),
    (lambda a: ormic.Session("vantor").run(a, "2016", method="1995"),
     "run() got multiple values for argument 'method'"),
    (lambda a: ormic.brenmar(), "brenmar() missing required argument 'analyses'"),
    (lambda a: ormic.read_samples(a), "path must be a file name (str, bytes, os.PathLike), a "
     "stream with read() or a list of them, not DataFrame"),
    (lambda a: ormic.read_samples(EXAMPLES / "garnet_peridotite.xlsx", sheet=1),
     "sheet must be a str such as \"Sheet1\", not int"),
])
def test_wrong_calls_are_short_type_errors(call, message):
    with pytest.raises(TypeError) as error:
        call(garnet_frame())
    assert str(error.value) == message


def test_functions_have_signatures_and_a_version():
    expected = {
        ormic.read_samples: "(path, program='vantor', sheet=None)",
        ormic.vantor: "(analyses, method='2016', pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)",
        ormic.brenmar: "(analyses, method='2016', pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)",
        ormic.report: "(analyses, program='vantor', method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)",
        ormic.pt: "(analyses, program='vantor', pair=None)",
        ormic.reactions: "(program='vantor', method=None)",
        ormic.Session: "(program='vantor')",
        ormic.Session("vantor").run: "(analyses, method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)",
        ormic.Session("vantor").report: "(analyses, method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)",
    }
    for function, signature in expected.items():
        assert str(inspect.signature(function)) == signature, function
    assert not ormic.vantor.__doc__.startswith("vantor(")  # the signature is not doubled
    version = re.search(r"project\(ormic VERSION ([0-9.]+)",
                        (SOURCE_DIR / "CMakeLists.txt").read_text()).group(1)
    assert ormic.__version__ == version


def test_reactions_name_the_r_columns_of_each_method():
    for program, method in [("vantor", "2016"), ("vantor", "1995"), ("brenmar", "2016"),
                            ("brenmar", "1990")]:
        example = EXAMPLES / ("garnet_peridotite.txt" if program == "vantor"
                              else "spinel_peridotite.txt")
        results = compute(program, ormic.read_samples(example), method)
        reactions = ormic.reactions(program, method)
        reported = sorted({c.split("_")[0] for c in results.columns
                           if re.match(r"R\d_logfO2", c) and results[c].notna().any()})
        assert sorted(reactions) == reported
        assert all(" = " in text and "O2" in text for text in reactions.values())
    assert ormic.reactions() == ormic.reactions("vantor", "2016")
    assert ormic.reactions("vantor", "2016")["R1"] == "2ski = 4fa + fs + O2"


def test_rows_that_cannot_be_a_frame_are_input_errors():
    with pytest.raises(ormic.InputError, match="data frame"):
        ormic.vantor({"sample": ["a", "b"], "SiO2": [1.0]})


# --- the module without pandas, and its stubs ------------------------------

def test_imports_without_pandas_and_says_what_is_missing():
    code = ("import sys; sys.modules['pandas'] = None\n"
            "import ormic\n"
            "try:\n"
            "    ormic.vantor({})\n"
            "except ImportError as e:\n"
            "    print(e)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          check=True)
    assert "python3-pandas" in done.stdout


def test_stubs_beside_the_module_declare_its_public_api():
    stub_path = SOURCE_DIR / "src" / "python" / "ormic.pyi"
    tree = ast.parse(stub_path.read_text())
    declared = {node.name for node in tree.body
                if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    public = {name for name in dir(ormic) if not name.startswith("_")}
    assert declared == public
    session = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Session")
    assert {n.name for n in session.body if isinstance(n, ast.FunctionDef)} - {"__init__"} == {
        n for n in dir(ormic.Session) if not n.startswith("_")}
