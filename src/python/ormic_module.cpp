// SPDX-License-Identifier: GPL-3.0-or-later
// The Python module `ormic`: data frames of mineral analyses in, data frames
// of results and report texts out, through the same reading loop and
// pipelines as the programs. A frame is a table that happens to be in
// memory: its column names and rows become the cells of a sheet, which the
// tables' mapping turns into rows of analyses (the same header names and
// units, phase names, below-detection tokens, layouts and messages as a
// spreadsheet's), the rows the sample file that says the same thing, and that
// text runs through the program's pipeline exactly as a file would; the
// results are what the --csv table holds, taken from the calculation state
// after each sample.
//
// pandas is imported when a frame is first needed, so that the module
// imports without it. The calculation runs without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "numeric/number_text.h"
#include "oxybar/pipeline.h"
#include "oxybar/pt.h"
#include "oxybar/uncertainty.h"
#include "python/analysis_input.h"
#include "report/report_writer.h"
#include "report/results_table.h"
#include "report/run_warnings.h"
#include "run/run_error.h"
#include "run/run_observer.h"
#include "state/calc_state.h"
#include "tables/analysis_rows.h"
#include "tables/table_rows.h"

#ifndef ORMIC_VERSION
// Version string when the build does not define one; it becomes ormic.__version__.
#define ORMIC_VERSION "0"
#endif

namespace py = pybind11;
using namespace pybind11::literals;

namespace ormic {
namespace {

// Input that no run can take: becomes ormic.InputError (a ValueError).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Python TypeError with a short message (pybind11's own would show every
// argument, a whole data frame among them).
[[noreturn]] void RaiseTypeError(const std::string& message) {
  // The Python error is set first and then thrown as error_already_set, so pybind11 hands exactly
  // this TypeError to the caller.
  PyErr_SetString(PyExc_TypeError, message.c_str());
  throw py::error_already_set();
}

// ormic.InputWarning, set when the module is made.
PyObject* inputWarning = nullptr;

// Declared ahead because Warn and the classes below use it before its definition.
py::str ToPython(std::string_view text);

// Issues an ormic.InputWarning (an exception when the warning filters say
// so), pointing at the caller's line.
void Warn(std::string_view message) {
  // The message passes through ToPython, so non-UTF-8 bytes of names survive as surrogate escapes.
  py::module_::import("warnings")
      .attr("warn")(ToPython(message), py::handle(inputWarning), "stacklevel"_a = 1);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

// "a", "a" or "b", "a", "b" or "c": quoted choices.
std::string Choices(const std::vector<std::string>& choices) {
  // Joins items that are already quoted: three give "a, b or c", two "a or b", one just "a".
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += choices[i];
  }
  return text;
}

// ---------------------------------------------------------------------------
// Arguments

// The arguments of a call by the names of the function's parameters, with
// Python's messages for a wrong call (and none of the values in them).
class Arguments {
 public:
  // `names` are the parameters in order and the first `required` of them must be given; an absent
  // argument stays a null object, which is distinct from an explicit None.
  Arguments(const char* function, const py::args& args, const py::kwargs& kwargs,
            std::initializer_list<const char*> names, std::size_t required)
      : values_(names.size()) {
    const std::vector<const char*> params(names);
    // Too many positional arguments fail before any keyword is looked at.
    if (args.size() > params.size()) {
      RaiseTypeError(std::string(function) + "() takes at most " +
                     std::to_string(params.size()) + " arguments (" +
                     std::to_string(args.size()) + " given)");
    }
    // Positional arguments fill the slots from the first parameter on.
    for (std::size_t i = 0; i < args.size(); ++i) values_[i] = args[i];
    for (const auto& [key, value] : kwargs) {
      const std::string name = py::str(key);
      std::size_t i = 0;
      while (i < params.size() && name != params[i]) ++i;
      if (i == params.size()) {
        RaiseTypeError(std::string(function) + "() got an unexpected keyword argument '" +
                       name + "'");
      }
      // A slot already filled, positionally or by the same keyword, is a duplicate as in Python.
      if (values_[i]) {
        RaiseTypeError(std::string(function) + "() got multiple values for argument '" + name +
                       "'");
      }
      values_[i] = py::reinterpret_borrow<py::object>(value);
    }
    // Only the leading `required` slots are checked; later ones may stay null.
    for (std::size_t i = 0; i < required; ++i) {
      if (!values_[i]) {
        RaiseTypeError(std::string(function) + "() missing required argument '" + params[i] +
                       "'");
      }
    }
  }

  // The value of parameter i; null when not given.
  const py::object& operator[](std::size_t i) const { return values_[i]; }

 private:
  // One slot per parameter name, null while not given.
  std::vector<py::object> values_;
};

// A text argument: None (when allowed) or a str.
std::optional<std::string> TextArgument(const py::object& value, const char* name,
                                        const char* example) {
  // An absent argument and None both mean "use the default".
  if (!value || value.is_none()) return std::nullopt;
  // Any str (subclasses too) is accepted; other types are named by their type in the message.
  if (!PyUnicode_Check(value.ptr())) {
    RaiseTypeError(std::string(name) + " must be a str such as " + example + ", not " +
                   std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  return value.cast<std::string>();
}

// ---------------------------------------------------------------------------
// Programs and methods

const Assemblage& ProgramOf(const std::string& name) {
  if (const Assemblage* a = FindAssemblage(name)) return *a;
  std::vector<std::string> names;
  // The message lists every known program, quoted, through Choices.
  for (const Assemblage* a : Assemblages()) names.push_back(Quoted(a->name));
  throw py::value_error("program must be " + Choices(names) + ", not \"" + name + "\"");
}

const Assemblage& ProgramArgument(const py::object& value) {
  // Absent or None means the "vantor" program.
  return ProgramOf(TextArgument(value, "program", "\"vantor\"").value_or("vantor"));
}

// "2016" (Castrell, Quillan & Pennow 2016) or "1995" (Gudmundsson & Wood 1995).
std::string MethodChoices(const Assemblage& a) {
  std::vector<std::string> choices;
  for (const Method& m : a.methods) {
    // Each choice reads as the quoted key followed by the method's name in parentheses.
    choices.push_back(Quoted(m.key).append(" (").append(m.name).append(")"));
  }
  return Choices(choices);
}

// True for the assemblage's old method; None is its current method.
bool IsOldMethod(const Assemblage& a, const py::object& value) {
  const std::optional<std::string> key = TextArgument(value, "method", "\"2016\"");
  if (!key) return false;
  for (std::size_t i = 0; i < a.methods.size(); ++i) {
    // Index 0 is the current method; a key at any later index selects the old method.
    if (a.methods[i].key == *key) return i > 0;
  }
  std::string message = "method ";
  message.append(Quoted(*key)).append(" is not a method of ").append(a.name).append(": ");
  // An unknown key raises ValueError listing the program's methods.
  throw py::value_error(message + MethodChoices(a));
}

// P and T of a run: None or False as the analyses give them; True from the
// analyses with the program's default pairing; a pairing such as
// "NG09:NG85" or "BA91".
PtSettings PtArgument(const Assemblage& a, const py::object& value) {
  PtSettings pt;
  if (!value || value.is_none()) return pt;
  // Bools are tested first: True turns P-T solving on with an empty pairing, False leaves it off.
  if (PyBool_Check(value.ptr())) {
    pt.on = value.ptr() == Py_True;
  } else {
    pt.on = true;
    // Any other value must be a str; the dereference is sound because None was handled above.
    pt.pairing = *TextArgument(value, "pt", "\"NG09:NG85\"");
  }
  std::string error;
  // The pairing is checked against the program only when solving is on.
  if (pt.on && !CheckPtPairing(a, pt.pairing, &error)) throw py::value_error("pt: " + error);
  return pt;
}

// The uncertainties of a run: sigma_pt (a bool), sigma_t and sigma_p (numbers
// of 0 or more, K and kbar), monte_carlo (draws), seed and threads (ints);
// None leaves each out. The core checks the values and words the errors.
UncertaintySettings UncertaintyArguments(const py::object& sigmaPt, const py::object& sigmaT,
                                         const py::object& sigmaP, const py::object& draws,
                                         const py::object& seed, const py::object& threads) {
  UncertaintySettings u;
  const auto given = [](const py::object& v) { return v && !v.is_none(); };
  const auto fail = [](const char* name, const std::string& error) {
    throw py::value_error(std::string(name) + ": " + error);
  };
  if (given(sigmaPt)) {
    // Only a real bool is taken; 1 or 0 raise TypeError.
    if (!PyBool_Check(sigmaPt.ptr())) RaiseTypeError("sigma_pt must be True, False or None");
    u.withPt = sigmaPt.ptr() == Py_True;
  }
  const auto sigma = [&](const py::object& v, const char* name, double& out) {
    if (!given(v)) return;
    // Python's bool is an int subclass, so True and False are rejected explicitly before the
    // number test.
    if (PyBool_Check(v.ptr()) || !(PyLong_Check(v.ptr()) || PyFloat_Check(v.ptr()))) {
      RaiseTypeError(std::string(name) + " must be a number, not " +
                     std::string(py::str(py::type::of(v).attr("__name__"))));
    }
    std::string error;
    // The value's repr goes to ParseSigma as text, so 2.5 is read as "2.5" and range errors are
    // worded by the core.
    if (!ParseSigma(std::string(py::repr(v)), out, &error)) fail(name, error);
  };
  sigma(sigmaT, "sigma_t", u.sigmaT);
  sigma(sigmaP, "sigma_p", u.sigmaP);
  const auto whole = [&](const py::object& v, const char* name) {
    // Only exact ints (not bools or floats) pass; their decimal text is what the core parses.
    if (PyBool_Check(v.ptr()) || !PyLong_Check(v.ptr())) {
      RaiseTypeError(std::string(name) + " must be an int, not " +
                     std::string(py::str(py::type::of(v).attr("__name__"))));
    }
    return std::string(py::str(v));
  };
  if (given(draws)) {
    std::string error;
    if (!ParseDraws(whole(draws, "monte_carlo"), u.monteCarlo, &error)) fail("monte_carlo", error);
  }
  if (given(seed)) {
    std::string error;
    if (!ParseSeed(whole(seed, "seed"), u.seed, &error)) fail("seed", error);
    // Draws are parsed before the seed, so a seed without monte_carlo is refused here.
    if (u.monteCarlo == 0) fail("seed", "goes with monte_carlo");
  }
  if (given(threads)) {
    int n = 0;
    const std::string text = whole(threads, "threads");
    // ParseDraws checks the whole number; above 1024 or unparseable replaces its message with this
    // range.
    if (!ParseDraws(text, n, nullptr) || n > 1024) {
      fail("threads", "the number of threads must be a whole number from 1 to 1024, not '" +
                          text + "'");
    }
    if (u.monteCarlo == 0) fail("threads", "goes with monte_carlo");
    u.threads = n;
  }
  return u;
}


// The uncertainty arguments from parameter `first` on (sigma_pt first).
UncertaintySettings UncertaintyOf(const Arguments& given, std::size_t first) {
  // The six uncertainty parameters must be consecutive in the order sigma_pt, sigma_t, sigma_p,
  // monte_carlo, seed, threads.
  return UncertaintyArguments(given[first], given[first + 1], given[first + 2], given[first + 3],
                              given[first + 4], given[first + 5]);
}

// ---------------------------------------------------------------------------
// Text between Python and the core. Sample files are bytes; names that are
// not UTF-8 travel as lone surrogates and come back as the same bytes.

py::str ToPython(std::string_view text) {
  // Invalid UTF-8 bytes become lone surrogates instead of raising, so any name can reach Python.
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                     "surrogateescape");
  // A null result leaves a Python error set, which error_already_set carries.
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

std::string FromPython(py::handle text) {
  // The inverse of ToPython: surrogate escapes turn back into the original bytes.
  PyObject* b = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (b == nullptr) throw py::error_already_set();
  auto bytes = py::reinterpret_steal<py::bytes>(b);
  return std::string(bytes);
}

// ---------------------------------------------------------------------------
// pandas, imported when first needed

py::module_ Pandas() {
  try {
    return py::module_::import("pandas");
  } catch (py::error_already_set& e) {
    // Only an ImportError is replaced; any other failure while importing pandas propagates
    // unchanged.
    if (!e.matches(PyExc_ImportError)) throw;
    // raise_from sets the new ImportError with the original as its cause; the throw then
    // propagates it.
    py::raise_from(e, PyExc_ImportError,
                   "ormic needs pandas for data frames: install it with "
                   "\"apt install python3-pandas\"");
    throw py::error_already_set();
  }
}

// ---------------------------------------------------------------------------
// A data frame of analyses as a sheet, and the rows the tables' mapping
// makes of it

// Its column names are the sheet's row 0 and its rows 1, 2, ...; an empty
// value (NaN, None, pandas.NA) is an empty cell, a number the shortest text
// that reads back as it, a text itself.
class FrameAnalyses {
 public:
  // With `ptFromAnalyses` a sample may lack its pressure or temperature, and
  // facts() has what the sample text cannot say; it has it as well when the
  // frame has a column of sigma T or sigma P (givesSigmas()).
  FrameAnalyses(py::handle analyses, bool ptFromAnalyses)
      : pd_(Pandas()), na_(pd_.attr("NA")) {
    py::object frame;
    // A DataFrame is used as is; anything else goes through pandas.DataFrame(), whose error
    // message becomes an InputError.
    if (py::isinstance(analyses, pd_.attr("DataFrame"))) {
      frame = py::reinterpret_borrow<py::object>(analyses);
    } else {
      try {
        frame = pd_.attr("DataFrame")(analyses);
      } catch (py::error_already_set& e) {
        throw InputError("the analyses cannot be made into a data frame: " +
                         std::string(py::str(e.value())));
      }
    }
    const TableSheet sheet = SheetOf(frame);
    try {
      // A missing header row comes back as nullopt instead of a TableError.
      std::optional<SheetRows> rows = RowsOfSheet(sheet, CellNaming::Frame, false, ptFromAnalyses);
      if (!rows) {
        std::string columns;
        // Row 0 of the sheet is always the header SheetOf puts first, so front() exists.
        for (const TableCell& cell : sheet.rows.front().cells) {
          columns += columns.empty() ? "" : ", ";
          columns += cell.text;
        }
        throw InputError(std::string("no header row (") + kHeaderRowWords +
                         ") in the column names or the rows; the columns are " + columns);
      }
      rows_ = std::move(*rows);
      // A header with no data rows is refused here, before any run.
      if (rows_.rows.empty()) throw InputError("no analyses: the data frame has no rows of them");
      givesSigmas_ = GivesSigmas(rows_);
      // Facts are collected only when the run solves P and T or the frame has sigma columns;
      // otherwise null is passed.
      text_ = SampleTextOfRows(rows_, "", CellNaming::Frame,
                               ptFromAnalyses || givesSigmas_ ? &facts_ : nullptr, ptFromAnalyses);
    } catch (const TableError& e) {
      // Table errors carry the cell naming of the frame and become InputError unchanged in
      // wording.
      throw InputError(e.what());
    }
  }

  const SheetRows& rows() const { return rows_; }
  const std::string& sampleText() const { return text_; }
  const std::vector<SampleFacts>& facts() const { return facts_; }
  bool givesSigmas() const { return givesSigmas_; }

  // How a warning names a cell.
  std::string Cell(std::size_t row, RowField field, int oxide = 0) const {
    return CellOfRow(rows_, "", CellNaming::Frame, row, field, oxide);
  }

 private:
  bool IsMissing(py::handle value) const {
    // pandas.NA is matched by identity with the object held in na_.
    if (value.is_none() || value.is(na_)) return true;
    return PyFloat_Check(value.ptr()) && std::isnan(PyFloat_AsDouble(value.ptr()));
  }

  static TableCell NumberCell(std::uint32_t column, double value) {
    TableCell cell{column, true, {}};
    AppendShortest(cell.text, value);
    return cell;
  }

  // The cell of a value of an object column; nothing for an empty one.
  std::optional<TableCell> CellOf(std::uint32_t column, py::handle v) const {
    if (IsMissing(v)) return std::nullopt;
    if (PyUnicode_Check(v.ptr())) {
      // An empty string is an empty cell, like NaN.
      if (PyUnicode_GetLength(v.ptr()) == 0) return std::nullopt;
      return TableCell{column, false, FromPython(v)};
    }
    // Bools are tested before ints because Python's bool is an int subclass; they become text
    // cells.
    if (PyBool_Check(v.ptr())) return TableCell{column, false, v.ptr() == Py_True ? "True" : "False"};
    // Ints keep their exact decimal text instead of passing through a double.
    if (PyLong_Check(v.ptr())) return TableCell{column, true, std::string(py::str(v))};
    if (PyFloat_Check(v.ptr())) return NumberCell(column, PyFloat_AsDouble(v.ptr()));
    if (PyBytes_Check(v.ptr())) {
      return TableCell{column, false, std::string(py::reinterpret_borrow<py::bytes>(v))};
    }
    // numpy scalars and the like
    py::object number = py::reinterpret_steal<py::object>(PyNumber_Float(v.ptr()));
    if (!number) {
      // When float() fails its Python error is cleared and the value's str() becomes a text cell.
      PyErr_Clear();
      return TableCell{column, false, FromPython(py::str(v))};
    }
    return NumberCell(column, PyFloat_AsDouble(number.ptr()));
  }

  TableSheet SheetOf(const py::object& frame) const {
    TableSheet sheet;
    // Column names in frame order; their position c is the cell's column number.
    const py::list names = frame.attr("columns").attr("tolist")();
    const std::size_t count = py::len(frame);
    TableRowCells header;
    for (std::size_t c = 0; c < names.size(); ++c) {
      const py::handle name = names[c];
      // Non-str names are stringified, so an integer column name 0 becomes "0".
      std::string text = PyUnicode_Check(name.ptr()) ? FromPython(name) : std::string(py::str(name));
      // An empty name leaves no header cell, but the other cells keep their positions.
      if (!text.empty()) header.cells.push_back({static_cast<std::uint32_t>(c), false, std::move(text)});
    }
    std::vector<TableRowCells> rows(count);
    for (std::size_t r = 0; r < count; ++r) {
      // Data rows are numbered from 1 because row 0 is the header.
      rows[r].number = r + 1;
      rows[r].cells.reserve(names.size());
    }
    const py::object iloc = frame.attr("iloc");
    for (std::size_t c = 0; c < names.size(); ++c) {
      const auto column = static_cast<std::uint32_t>(c);
      // Columns are taken by position (iloc[:, c]), so duplicated names stay separate.
      const py::object series = iloc[py::make_tuple(py::slice(py::none(), py::none(), py::none()),
                                                    py::int_(c))];
      const std::string kind = series.attr("dtype").attr("kind").cast<std::string>();
      // Numeric columns go through one float64 array, with missing values as NaN, which are
      // skipped; bool columns take the object path and become "True" or "False".
      if (kind == "f" || kind == "i" || kind == "u") {
        const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>(
            series.attr("to_numpy")("dtype"_a = "float64",
                                    "na_value"_a = std::numeric_limits<double>::quiet_NaN()));
        const double* data = array.data();
        for (std::size_t r = 0; r < count; ++r) {
          if (!std::isnan(data[r])) rows[r].cells.push_back(NumberCell(column, data[r]));
        }
        continue;
      }
      const py::list values = series.attr("tolist")();
      for (std::size_t r = 0; r < count; ++r) {
        if (std::optional<TableCell> cell = CellOf(column, values[r])) {
          rows[r].cells.push_back(std::move(*cell));
        }
      }
    }
    sheet.rows.reserve(count + 1);
    sheet.rows.push_back(std::move(header));
    for (TableRowCells& row : rows) {
      // Rows without any cell are dropped, but each row keeps its number so messages still point
      // at its position.
      if (!row.cells.empty()) sheet.rows.push_back(std::move(row));
    }
    // "row 4", or "row 'KV-01/g' (position 4)" when the index is not the
    // positions.
    const py::object index = frame.attr("index");
    // Only a RangeIndex starting at 0 with step 1 counts as plain positions.
    const bool positional = py::isinstance(index, pd_.attr("RangeIndex")) &&
                            index.attr("start").cast<long long>() == 0 &&
                            index.attr("step").cast<long long>() == 1;
    if (!positional) {
      const py::list labels = index.attr("tolist")();
      sheet.rowLabels.resize(count + 1);
      for (std::size_t r = 0; r < count; ++r) {
        // Slot r + 1 matches the row's number; the label is the index value's repr plus its
        // 0-based position, e.g. 'KV-01/g' (position 4).
        sheet.rowLabels[r + 1] = std::string(py::repr(labels[r])) + " (position " +
                                 std::to_string(r) + ")";
      }
    }
    return sheet;
  }

  // Held so pandas is imported once per frame and NA can be compared by identity.
  py::module_ pd_;
  py::object na_;  // pandas' missing value of nullable columns
  SheetRows rows_;
  // The sample file text that the rows say, which the pipeline reads.
  std::string text_;
  std::vector<SampleFacts> facts_;
  bool givesSigmas_ = false;
};

// Warns of values that run but can hardly be meant: negative oxides, a
// pressure of zero or less, a temperature at or below absolute zero.
void WarnOfOddValues(const FrameAnalyses& frame) {
  const SheetRows& rows = frame.rows();
  // At most five cells are named per kind; the rest are only counted.
  constexpr std::size_t kListed = 5;
  struct Finding {
    std::string what;
    std::vector<std::string> cells;
    std::size_t count = 0;
    void Add(const std::string& cell, double value) {
      // count rises on every call but a cell is kept only while fewer than five came before; eight
      // negatives give five cells and "and 3 more".
      if (count++ < kListed) cells.push_back(cell + " (" + RoundTripText(value) + ")");
    }
    void Warn() const {
      if (count == 0) return;
      std::string text = what + ": ";
      for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "; " : "") + cells[i];
      if (count > cells.size()) text += "; and " + std::to_string(count - cells.size()) + " more";
      ormic::Warn(text);
    }
  };
  Finding negative{"negative oxide values, computed as they are"};
  Finding pressure{"a pressure of 0 kbar or less"};
  Finding temperature{"a temperature at or below absolute zero (-273.15 deg C)"};
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const AnalysisRow& row = rows.rows[r];
    for (int i = 1; i <= kOxideCount; ++i) {
      // Oxides are stored 0-based while i runs from 1 as cell naming expects.
      const double value = row.oxides[static_cast<std::size_t>(i - 1)];
      if (value < 0) negative.Add(frame.Cell(r, RowField::Oxide, i), value);
    }
  }
  // Conditions once per sample, from its first row that gives them.
  for (const std::vector<std::size_t>& group : SampleGroups(rows.rows)) {
    for (const std::size_t r : group) {
      if (!rows.rows[r].pressure) continue;
      if (*rows.rows[r].pressure <= 0) pressure.Add(frame.Cell(r, RowField::Pressure), *rows.rows[r].pressure);
      // The loop stops at the first row with a pressure whether or not it was flagged.
      break;
    }
    for (const std::size_t r : group) {
      if (!rows.rows[r].temperature) continue;
      if (*rows.rows[r].temperature <= -273.15) {
        temperature.Add(frame.Cell(r, RowField::Temperature), *rows.rows[r].temperature);
      }
      break;
    }
  }
  // One warning at most per kind, in the order oxides, pressure, temperature.
  negative.Warn();
  pressure.Warn();
  temperature.Warn();
}

// ---------------------------------------------------------------------------
// Results as the --csv table holds them

// The values of every sample, one vector per column of the results table
// with the list of warnings as well.
class ResultFrame : public SampleObserver {
 public:
  // These options serve the docstring-like default; Configure replaces them with the run's own
  // before any sample.
  ResultFrame(const Assemblage& a, bool pt) : options_(Options(pt)), columns_(ResultColumns(a, options_)) {
    values_.resize(columns_.size());
  }
  // The columns of the run of this state, before it starts.
  void Configure(const CalcState& st) {
    options_ = ResultOptionsFor(st, true);
    columns_ = ResultColumns(*st.assemblage, options_);
    // Every column starts empty, so a frame reused for a later run holds only that run's rows.
    values_.assign(columns_.size(), Values{});
    rows_ = 0;
  }

  void OnSampleResults(const CalcState& st) override {
    // The collector appends one value to each column in turn; rows_ counts the rows those columns
    // now hold.
    Collector collector{*this};
    VisitResultRow(ExtractSampleResults(st), collector, options_);
    ++rows_;
  }

  py::object ToFrame() const {
    const py::module_ pd = Pandas();
    py::dict frame;
    py::list order;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const py::str name(columns_[c].name);
      const Values& v = values_[c];
      order.append(name);
      switch (columns_[c].kind) {
        case ColumnKind::kText: {
          py::list list(rows_);
          // Text goes through ToPython so non-UTF-8 bytes come back as surrogate escapes.
          for (std::size_t r = 0; r < rows_; ++r) list[r] = ToPython(v.texts[r]);
          frame[name] = list;
          break;
        }
        case ColumnKind::kNumber:
          frame[name] = py::array_t<double>(static_cast<py::ssize_t>(rows_), v.numbers.data());
          break;
        case ColumnKind::kBool: {
          py::list list(rows_);
          for (std::size_t r = 0; r < rows_; ++r) {
            // -1 becomes pandas.NA, which needs pandas' nullable "boolean" dtype below.
            list[r] = v.flags[r] < 0 ? py::object(pd.attr("NA")) : py::bool_(v.flags[r] > 0);
          }
          frame[name] = pd.attr("array")(list, "dtype"_a = "boolean");
          break;
        }
        case ColumnKind::kTextList: {
          py::list list(rows_);
          for (std::size_t r = 0; r < rows_; ++r) {
            py::list texts;
            for (const std::string& t : v.lists[r]) texts.append(ToPython(t));
            list[r] = texts;
          }
          // An object Series keeps each row's list as one cell instead of spreading it.
          frame[name] = pd.attr("Series")(list, "dtype"_a = "object");
          break;
        }
      }
    }
    // columns=order keeps the results table's column order.
    return pd.attr("DataFrame")(frame, "columns"_a = order);
  }

 private:
  static ResultOptions Options(bool pt) {
    ResultOptions options;
    options.pt = pt;
    // Warnings are also given as a list column.
    options.warningList = true;
    return options;
  }

  struct Values {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    // 1 true, 0 false.
    std::vector<signed char> flags;  // -1: missing
    std::vector<std::vector<std::string>> lists;
  };

  // Takes the values of one row, column by column.
  struct Collector {
    ResultFrame& frame;
    std::size_t column = 0;
    // Every visit consumes exactly one column, so VisitResultRow must call one method per column
    // in column order.
    Values& Next() { return frame.values_[column++]; }
    void Text(std::string_view text) { Next().texts.emplace_back(text); }
    void Number(double v) { Next().numbers.push_back(v); }
    void Bool(bool v) { Next().flags.push_back(v ? 1 : 0); }
    void TextList(std::span<const std::string> texts) {
      Next().lists.emplace_back(texts.begin(), texts.end());
    }
    void Missing() {
      // A missing bool becomes -1 (NA); any other kind gets a NaN number.
      if (frame.columns_[column].kind == ColumnKind::kBool) {
        Next().flags.push_back(-1);
      } else {
        Number(std::numeric_limits<double>::quiet_NaN());
      }
    }
  };

  ResultOptions options_;
  std::vector<ResultColumn> columns_;
  std::vector<Values> values_;
  // Rows collected so far, the length ToFrame gives each column.
  std::size_t rows_ = 0;
};

// ---------------------------------------------------------------------------
// One run of analyses through a calculation state

// A calculation state over any number of runs, one run at a time. A run
// goes through a copy of the state, which replaces the state only when the
// run has gone well: a run that raises leaves the state as it was.
class Session {
 public:
  explicit Session(const Assemblage& program) : state_(std::make_unique<CalcState>(program)) {}

  const Assemblage& program() const { return *state_->assemblage; }

  py::object Run(py::handle analyses, const py::object& method, const py::object& pt,
                 const UncertaintySettings& uncertainty = {}) {
    // Arguments are checked before the frame is read, so a bad pt raises before any warning.
    const PtSettings settings = PtArgument(program(), pt);
    ResultFrame results(program(), settings.on);
    // No report writer here; Calculate writes the report to a discarding writer.
    Calculate(analyses, method, settings, uncertainty, nullptr, &results);
    return results.ToFrame();
  }

  py::str Report(py::handle analyses, const py::object& method, const py::object& pt,
                 const UncertaintySettings& uncertainty = {}) {
    const PtSettings settings = PtArgument(program(), pt);
    ReportWriter out;
    out.CreateInMemory();
    Calculate(analyses, method, settings, uncertainty, &out, nullptr);
    return ToPython(out.text());
  }

 private:
  void Calculate(py::handle analyses, const py::object& method, const PtSettings& pt,
                 const UncertaintySettings& uncertainty, ReportWriter* report,
                 ResultFrame* observer) {
    // The method is checked before the frame is built, so an unknown method raises without pandas
    // work.
    const bool oldMethod = IsOldMethod(program(), method);
    // Built with the GIL held, as it calls into pandas; what the run needs afterwards is plain C++
    // data.
    const FrameAnalyses frame(analyses, pt.on);
    // Warnings are issued while the GIL is still held, before it is released below.
    for (const std::string& w : frame.rows().warnings) Warn(w);
    WarnOfOddValues(frame);
    std::optional<RunError> failure;
    PhaseWarning phases;
    {
      // No Python object may be touched until this block ends, so errors are stored and raised
      // after it.
      py::gil_scoped_release nogil;
      // One call per session at a time; other threads wait here without holding the GIL.
      std::lock_guard<std::mutex> lock(mutex_);
      // The run works on a copy, so the session's state changes only on the commit below.
      auto trial = std::make_unique<CalcState>(*state_);
      ReportWriter discarded;
      ReportWriter& out = report != nullptr ? *report : discarded;
      if (report == nullptr) out.CreateDiscarding();
      try {
        SampleReader in;
        // "analyses" names the input in messages as a file name would.
        in.OpenText(frame.sampleText(), "analyses");
        in.SetFacts(frame.facts());
        in.SetGivesSigmas(frame.givesSigmas());
        trial->useOldMethod = oldMethod;
        trial->pt = pt;
        trial->uncertainty = uncertainty;
        // Set after SetGivesSigmas so it reflects whether the frame had sigma columns.
        trial->uncertainty.fromTable = in.GivesSigmas();
        // The results' columns follow the trial state's options, so this comes before the run.
        if (observer != nullptr) observer->Configure(*trial);
        RunPipeline(*trial, in, out, observer);
        phases = MissingPhaseWarning(*trial, Assemblages());
        // Committed only when some sample could have results; a RunError skips this line too.
        if (!phases.noResults) state_ = std::move(trial);
      } catch (const RunError& e) {
        // Kept and raised below, once the GIL is held again.
        failure = e;
      }
    }
    if (failure) throw InputError(DescribeRunError(*failure));
    // No sample could have results: most likely the analyses of another program.
    if (phases.noResults) throw InputError(phases.text);
    if (!phases.text.empty()) Warn(phases.text);
  }

  // Behind a pointer so a finished trial can replace it by a move.
  std::unique_ptr<CalcState> state_;
  std::mutex mutex_;
};

// ---------------------------------------------------------------------------
// Reading files

// The analyses of one file, given as a path or as an object with read()
// (a binary or text stream).
py::object ReadOne(py::handle source, const std::optional<std::string>& sheet) {
  const py::module_ os = py::module_::import("os");
  std::string bytes;
  std::string name;
  bool named = false;
  // Anything with read() is a stream; it is read whole.
  if (py::hasattr(source, "read")) {
    const py::object data = source.attr("read")();
    if (PyUnicode_Check(data.ptr())) {
      // Text from a text stream is encoded back to UTF-8 bytes.
      bytes = FromPython(data);
    } else if (PyBytes_Check(data.ptr()) || PyByteArray_Check(data.ptr())) {
      bytes = std::string(py::bytes(data));
    } else {
      RaiseTypeError("read() of the stream gave " +
                     std::string(py::str(py::type::of(data).attr("__name__"))) +
                     ", not bytes or str");
    }
    const py::object fileName = py::getattr(source, "name", py::none());
    if (PyUnicode_Check(fileName.ptr()) || PyBytes_Check(fileName.ptr()) ||
        py::isinstance(fileName, os.attr("PathLike"))) {
      // A stream's name goes through os.fsencode to bytes and, as for a path, lets the extension
      // choose the kind.
      name = py::bytes(os.attr("fsencode")(fileName));
      named = true;
    } else {
      // Without a usable name the bytes decide the kind, and messages name "<stream>".
      name = "<stream>";
    }
  } else if (PyUnicode_Check(source.ptr()) || PyBytes_Check(source.ptr()) ||
             py::isinstance(source, os.attr("PathLike"))) {
    name = py::bytes(os.attr("fsencode")(source));
    named = true;
    // Python's own open: FileNotFoundError, IsADirectoryError, ... with the
    // path.
    const py::object file = py::module_::import("io").attr("open")(source, "rb");
    try {
      bytes = std::string(py::bytes(file.attr("read")()));
    } catch (...) {
      // The file is closed on a failed read as well and the error rethrown.
      file.attr("close")();
      throw;
    }
    file.attr("close")();
  } else {
    RaiseTypeError("path must be a file name (str, bytes, os.PathLike), a stream with read() or "
                   "a list of them, not " +
                   std::string(py::str(py::type::of(source).attr("__name__"))));
  }

  std::vector<AnalysisRow> rows;
  std::vector<std::string> warnings;
  std::optional<RunError> failure;
  std::optional<std::string> misuse;
  {
    // Parsing is pure C++, so the GIL is released; exceptions are captured for raising after.
    py::gil_scoped_release nogil;
    try {
      rows = AnalysisRowsOfBytes(bytes, name, named, sheet, warnings);
    } catch (const RunError& e) {
      failure = e;
    } catch (const std::invalid_argument& e) {
      misuse = e.what();
    }
  }
  // std::invalid_argument comes from a sheet given for a sample file and becomes ValueError.
  if (misuse) throw py::value_error(*misuse);
  if (failure) {
    const std::string message = DescribeRunError(*failure);
    // Input errors become InputError; any other RunError is an OSError with the same message.
    if (failure->IsInputError()) throw InputError(message);
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
  }
  // Each warning is prefixed with the file's name.
  for (const std::string& w : warnings) Warn(name + ": " + w);

  const py::module_ pd = Pandas();
  const std::size_t n = rows.size();
  py::list samples(n);
  py::list phases(n);
  // Column 0 holds pressure, 1 temperature, 2 onward the oxides in label order.
  std::vector<std::vector<double>> numbers(2 + kOxideCount, std::vector<double>(n));
  for (std::size_t r = 0; r < n; ++r) {
    const AnalysisRow& row = rows[r];
    samples[r] = ToPython(row.sample);
    phases[r] = ToPython(row.phase);
    // A missing condition becomes NaN.
    numbers[0][r] = row.pressure.value_or(std::numeric_limits<double>::quiet_NaN());
    numbers[1][r] = row.temperature.value_or(std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < kOxideCount; ++i) {
      numbers[static_cast<std::size_t>(2 + i)][r] = row.oxides[static_cast<std::size_t>(i)];
    }
  }
  auto array = [&](std::size_t c) {
    return py::array_t<double>(static_cast<py::ssize_t>(n), numbers[c].data());
  };
  py::dict columns;
  py::list order;
  auto add = [&](const char* column, py::object values) {
    columns[py::str(column)] = std::move(values);
    order.append(py::str(column));
  };
  add("sample", samples);
  add("pressure_kbar", array(0));
  add("temperature_C", array(1));
  add("phase", phases);
  for (int i = 0; i < kOxideCount; ++i) {
    add(kOxideLabels[static_cast<std::size_t>(i)], array(static_cast<std::size_t>(2 + i)));
  }
  return pd.attr("DataFrame")(columns, "columns"_a = order);
}

py::object ReadSamples(const py::args& args, const py::kwargs& kwargs) {
  const Arguments a("read_samples", args, kwargs, {"path", "program", "sheet"}, 1);
  // The result is unused; only an unknown program or a wrong type raises.
  ProgramArgument(a[1]);  // a known program, though every one reads files alike
  const std::optional<std::string> sheet = TextArgument(a[2], "sheet", "\"Sheet1\"");
  // A list or tuple is read element by element into one frame.
  if (py::isinstance<py::list>(a[0]) || py::isinstance<py::tuple>(a[0])) {
    py::list frames;
    for (const py::handle source : a[0]) frames.append(ReadOne(source, sheet));
    // Checked after the loop, which does nothing for an empty list.
    if (frames.empty()) RaiseTypeError("read_samples() needs at least one path");
    // ignore_index gives the joined frame positions 0, 1, ... instead of each file's own.
    return Pandas().attr("concat")(frames, "ignore_index"_a = true);
  }
  return ReadOne(a[0], sheet);
}

// The reactions of the R columns under a method: {"R1": "2ski = 4fa + fs +
// O2", ...}, those the method reports.
py::dict Reactions(const py::args& args, const py::kwargs& kwargs) {
  const Arguments a("reactions", args, kwargs, {"program", "method"}, 0);
  const Assemblage& program = ProgramArgument(a[0]);
  // MethodOf takes the same old-method flag IsOldMethod gives.
  const Method& method = program.MethodOf(IsOldMethod(program, a[1]));
  py::dict reactions;
  for (std::size_t k = 0; k < program.reactions.size(); ++k) {
    // Reactions the method does not report are left out of the dict.
    if (!method.reported[k]) continue;
    reactions[ToPython(program.reactions[k].label)] = ToPython(program.reactions[k].text);
  }
  return reactions;
}

// ---------------------------------------------------------------------------
// Docstrings. Each starts with the function's signature, as Python reads it
// for inspect.signature() and help(): "name(parameters)\n--\n\n".

constexpr const char* kModuleDoc = R"(Oxygen fugacity of garnet and spinel peridotite.

The calculation of the programs vantor (garnet - olivine - orthopyroxene) and
brenmar (spinel - olivine - orthopyroxene) on pandas data frames: log fO2 of
each redox equilibrium with its propagated 1 sigma, the covariance-weighted
mean with its fit, and every value relative to the FMQ buffer.

Analyses are a data frame read as the programs read a table of analyses
(a spreadsheet or CSV file): the same column names and units (sample,
pressure_kbar or P (kbar), P (GPa), temperature_C or T (C), T (K), phase,
SiO2 ... K2O, FeOt ...), phase names (g, grt, garnet, opx, ol, cpx, sp, spl,
...), empty values (NaN: below detection, 0; an empty Fe2O3 is "not
determined"), either one row per analysis or one row per sample with the
oxide columns of each mineral (GT_SiO2, SiO2_opx, ...). Rows of a sample
form one sample of exactly three analyses; its pressure (kbar) and
temperature (deg C) come from its first row that gives them.

    >>> import ormic
    >>> analyses = ormic.read_samples("garnet_peridotite.txt")
    >>> results = ormic.vantor(analyses)
    >>> print(ormic.report(analyses))

Methods: "2016" (Castrell, Quillan & Pennow 2016, the default), "1995"
(Gudmundsson & Wood 1995, vantor) and "1990" (Bryndzia & Wood 1990, brenmar).
ormic.reactions() tells what the R columns are.

Input that no run can take raises InputError (a ValueError) naming the row
and column, or the file and line; values that run but can hardly be meant,
and rows of a table that are not read, give an InputWarning. pandas is
imported when first needed.)";

constexpr const char* kReadSamplesDoc = R"(read_samples(path, program='vantor', sheet=None)
--

Reads a sample file or a table of analyses (.xlsx, .ods, .csv, .tsv) into a
data frame of analyses: one row per mineral line or analysis, in reading
order (a table in the wide layout gives one row per mineral of each of its
rows), with the columns sample, pressure_kbar, temperature_C, phase and the
eleven oxides SiO2 ... K2O. Every row carries its sample's pressure and
temperature; phase names are as a sample file spells them (without
surrounding blanks and commas), a table's mapped to the programs' (Grt: g).

path is a file name, an object with read() (a stream of bytes or text; its
name, when it has one, says what it is, otherwise its content), or a list of
them, read one after the other into one frame. program is "vantor" or
"brenmar"; sheet chooses the sheet of a spreadsheet and is not given for
sample files.

Raises InputError (a ValueError) "FILE:LINE: cause" for a file the programs
would stop at (an old .xls workbook among them), FileNotFoundError and the
other OSErrors for a file that cannot be opened or read. Rows of a table
that are not read (notes below the data) give an InputWarning.)";

// The docstring of a program's function, e.g. vantor(): its signature, the
// columns of its results and its methods.
std::string ProgramDoc(const Assemblage& a) {
  std::string columns;
  // The columns of a run without P-T solving, with the warnings list.
  for (const ResultColumn& c : ResultColumns(a, ResultOptions{.warningList = true})) {
    if (!columns.empty()) columns += ", ";
    columns += c.name;
  }
  std::string doc(a.name);
  doc.append("(analyses, method='")
      .append(a.methods[0].key)
      .append("', pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)\n--\n\n");
  doc.append(a.description);
  doc.append(
      ": computes every sample of the analyses (a data frame as read_samples\n"
      "gives, or anything pandas.DataFrame() makes one of) in a fresh calculation\n"
      "state and returns one row per sample, with the columns of the program's\n"
      "--csv results table and the warnings as a list: ");
  doc.append(columns);
  doc.append(
      ".\nValues are the calculated doubles, not rounded; NaN where the table has an\n"
      "empty field (equilibria or a mean the method does not report, every result\n"
      "of a sample whose results are withheld, the reason in `withheld`);\n"
      "method_key is the method's key, fit_limit the limit of mean_f and fit_ok\n"
      "whether mean_f is within it (pandas' boolean, NA without a mean); warnings\n"
      "joined by \"; \" and in warnings_list as a list.\n\nmethod: ");
  doc.append(MethodChoices(a));
  doc.append(
      "; the first is the default.\npt: None or False for P and T as given; True or a pairing "
      "(see ormic.pt())\nto take them from the analyses, which adds the columns pt_pair, "
      "pt_status,\npt_iterations, pressure_given_kbar and temperature_given_C after "
      "withheld.\n"
      "sigma_pt: True adds the uncertainties of P and T to every result, as do\n"
      "sigma_t (K, 1 sigma) and sigma_p (kbar) for every sample without its own\n"
      "(a frame's temperature_sigma_C and pressure_sigma_kbar columns): columns\n"
      "temperature_sigma_C, pressure_sigma_kbar, R1_sigma_pt ..., mean_sigma_pt,\n"
      "mean_fit_pt and mean_dFMQ_sigma_pt; with pt= sigma T and P come from the\n"
      "thermobarometers, sigma_t and sigma_p standing in where a calibration\n"
      "publishes none.\nmonte_carlo: N draws per sample (1 to 100000) check the "
      "first order: columns\nmc_n, mc_failed (the share of draws that gave no value), "
      "mc_mean_logfO2_mean,\n_sd, _p2_5, _p16, _p50, _p84, _p97_5, the same for "
      "mc_mean_dFMQ_, and mc_note;\nseed (default 1) gives the numbers of the programs and "
      "the page, whatever\nthreads (default: every core).\n"
      "Raises InputError for analyses no sample file can say, or in "
      "which no sample\nnames a phase the program needs (no sample could have results), "
      "ValueError\nfor an unknown method, TypeError for a method that is not a str. The\n"
      "calculation runs without the GIL.");
  return doc;
}

constexpr const char* kPtDoc = R"(pt(analyses, program='vantor', pair=None)
--

Pressure and temperature of every sample from its own analyses, with the
thermobarometers of the pairing (None: the program's default, "NG09:NG85"
for vantor, "BA91" for brenmar, which takes each sample's pressure): one row
per sample with the columns sample, pt_pair, pt_status ("converged", "not
converged", "not finite", "missing oxides"), pt_iterations, pressure_kbar
and temperature_C (the values a run with pt= uses: those given where the
solve failed), pressure_given_kbar, temperature_given_C and warnings.
Raises ValueError for a pairing the program does not offer.)";

constexpr const char* kReportDoc = R"(report(analyses, program='vantor', method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)
--

The report text of the analyses, computed in a fresh calculation state: byte
for byte what the program writes for the equivalent sample file. Non-UTF-8
bytes of sample names come back as surrogate escapes.

method: a key of the program's methods ("2016", "1995" for vantor, "2016",
"1990" for brenmar); None is its current method.
pt: None or False for the pressure and temperature the analyses give; True
or a pairing ("NG09:NG85", "HA84:BKN", "BA91", ...) to take them from the
analyses (see pt()); the report head names the pairing.
sigma_pt, sigma_t, sigma_p, monte_carlo, seed, threads: as for vantor(); the
report gets a head line naming them and a "P,T" (and "MC") line per sample.
Raises InputError for analyses no sample file can say or with which no
sample could have results, ValueError for an unknown program or method. The
calculation runs without the GIL.)";

constexpr const char* kReactionsDoc = R"(reactions(program='vantor', method=None)
--

The redox equilibria of the R columns that the method reports, as a dict
{"R1": "2ski = 4fa + fs + O2", ...}; method None is the program's current
method (the old methods report R1 only).)";

constexpr const char* kSessionDoc = R"(Session(program='vantor')

One calculation state over several runs, as one window session over several
Run commands: stored analyses (of a phase a later sample lacks) and results
carry over from sample to sample and from run to run. The module-level
functions use a fresh state for every call. A session runs one call at a
time; calls from several threads wait for each other.)";

constexpr const char* kSessionInitDoc = R"(__init__(self, program='vantor')
--

A fresh calculation state of the program ("vantor" or "brenmar").)";

constexpr const char* kSessionRunDoc = R"(run(self, analyses, method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)
--

One run in this session's state; the results as vantor() / brenmar() give
them. A run that raises leaves the state as it was.)";

constexpr const char* kSessionReportDoc = R"(report(self, analyses, method=None, pt=None, sigma_pt=None, sigma_t=None, sigma_p=None, monte_carlo=None, seed=None, threads=None)
--

One run in this session's state; the report text as report() gives it.)";

}  // namespace
}  // namespace ormic

PYBIND11_MODULE(ormic, m) {
  using namespace ormic;
  // Every docstring starts with its signature as Python reads it.
  py::options options;
  // pybind11 would otherwise prepend its own signature; each docstring starts with one Python can
  // parse.
  options.disable_function_signatures();
  m.doc() = kModuleDoc;
  m.attr("__version__") = ORMIC_VERSION;
  // InputError derives from ValueError, so except ValueError catches it.
  py::register_exception<InputError>(m, "InputError", PyExc_ValueError).doc() =
      "Analyses or a sample file that no run can take; the message names the row and column, "
      "or the file and line, and the cause.";
  // A UserWarning subclass created once per module; Warn issues it through the warnings module.
  inputWarning = PyErr_NewExceptionWithDoc(
      "ormic.InputWarning",
      "Analyses that run but can hardly be meant (negative oxides, a pressure of 0 kbar or less, "
      "a temperature at or below absolute zero), rows of a table that were not read, or a "
      "phase that no sample named in a session that stored it before.",
      PyExc_UserWarning, nullptr);
  if (inputWarning == nullptr) throw py::error_already_set();
  // Exposed so users can filter or catch it by class.
  m.attr("InputWarning") = py::handle(inputWarning);

  m.def("read_samples", &ReadSamples, kReadSamplesDoc);
  m.def("reactions", &Reactions, kReactionsDoc);
  // One function per program: vantor(), brenmar().
  for (const Assemblage* a : Assemblages()) {
    const std::string name(a->name);
    const std::string doc = ProgramDoc(*a);
    m.def(
        name.c_str(),
        [a, name](const py::args& args, const py::kwargs& kwargs) {
          const Arguments given(name.c_str(), args, kwargs,
                                {"analyses", "method", "pt", "sigma_pt", "sigma_t", "sigma_p",
                                 "monte_carlo", "seed", "threads"},
                                1);
          // A fresh Session per call, so nothing carries over between calls.
          return Session(*a).Run(given[0], given[1], given[2], UncertaintyOf(given, 3));
        },
        doc.c_str());
  }
  m.def(
      "report",
      [](const py::args& args, const py::kwargs& kwargs) {
        const Arguments given("report", args, kwargs,
                              {"analyses", "program", "method", "pt", "sigma_pt", "sigma_t",
                               "sigma_p", "monte_carlo", "seed", "threads"},
                              1);
        // The program comes from the second parameter; the uncertainty arguments start at index 4.
        return Session(ProgramArgument(given[1]))
            .Report(given[0], given[2], given[3], UncertaintyOf(given, 4));
      },
      kReportDoc);
  m.def(
      "pt",
      [](const py::args& args, const py::kwargs& kwargs) {
        const Arguments given("pt", args, kwargs, {"analyses", "program", "pair"}, 1);
        const Assemblage& program = ProgramArgument(given[1]);
        py::object pair = given[2];
        // An absent or None pair means True, so pt() always solves with the default pairing.
        if (!pair || pair.is_none()) pair = py::bool_(true);
        // Runs with the current method and no uncertainties, then keeps only the P-T columns in
        // this order.
        const py::object frame = Session(program).Run(given[0], py::none(), pair);
        py::list columns;
        for (const char* c : {"sample", "pt_pair", "pt_status", "pt_iterations", "pressure_kbar",
                              "temperature_C", "pressure_given_kbar", "temperature_given_C",
                              "warnings"}) {
          columns.append(c);
        }
        return py::object(frame[columns]);
      },
      kPtDoc);

  py::class_<Session>(m, "Session", kSessionDoc)
      .def(py::init([](const py::args& args, const py::kwargs& kwargs) {
             const Arguments given("Session", args, kwargs, {"program"}, 0);
             // Built by a factory returning unique_ptr, so pybind11 owns the Session, which holds
             // a mutex and cannot be copied.
             return std::make_unique<Session>(ProgramArgument(given[0]));
           }),
           kSessionInitDoc)
      .def_property_readonly(
          "program", [](const Session& s) { return std::string(s.program().name); },
          "\"vantor\" or \"brenmar\"")
      .def(
          "run",
          [](Session& s, const py::args& args, const py::kwargs& kwargs) {
            const Arguments given("run", args, kwargs,
                                  {"analyses", "method", "pt", "sigma_pt", "sigma_t", "sigma_p",
                                   "monte_carlo", "seed", "threads"},
                                  1);
            return s.Run(given[0], given[1], given[2], UncertaintyOf(given, 3));
          },
          kSessionRunDoc)
      .def(
          "report",
          [](Session& s, const py::args& args, const py::kwargs& kwargs) {
            const Arguments given("report", args, kwargs,
                                  {"analyses", "method", "pt", "sigma_pt", "sigma_t", "sigma_p",
                                   "monte_carlo", "seed", "threads"},
                                  1);
            return s.Report(given[0], given[1], given[2], UncertaintyOf(given, 3));
          },
          kSessionReportDoc)
      .def("__repr__", [](const Session& s) {
        // Gives the call that makes an equal session, e.g. ormic.Session(program="vantor").
        return std::string("ormic.Session(program=").append(Quoted(s.program().name)).append(")");
      });
}
