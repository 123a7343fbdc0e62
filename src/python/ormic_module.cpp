// SPDX-License-Identifier: GPL-3.0-or-later
// The Python module `ormic`: data frames of mineral analyses in, data frames
// of results and report texts out, through the same reading loop and
// pipelines as the programs. A frame becomes the rows of a table, the rows
// the sample file that says the same thing, and that text runs through the
// program's pipeline exactly as a file would; the results are what the
// --csv table holds, taken from the calculation state after each sample.
//
// pandas is imported when a frame is first needed, so that the module
// imports without it. The calculation runs without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_error.h"
#include "assemblages/assemblages.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "python/analysis_input.h"
#include "report/report_writer.h"
#include "report/results_table.h"
#include "run/run_observer.h"
#include "state/calc_state.h"
#include "tables/analysis_rows.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace ormic {
namespace {

// Input that no run can take: becomes ormic.InputError (a ValueError).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kSampleColumn = "sample";
constexpr const char* kPressureColumn = "pressure_kbar";
constexpr const char* kTemperatureColumn = "temperature_C";
constexpr const char* kPhaseColumn = "phase";

// ---------------------------------------------------------------------------
// Programs and methods

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

// "a", "a" or "b", "a", "b" or "c": quoted choices.
std::string Choices(const std::vector<std::string>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += choices[i];
  }
  return text;
}

const Assemblage& ProgramOf(const std::string& name) {
  if (const Assemblage* a = FindAssemblage(name)) return *a;
  std::vector<std::string> names;
  for (const Assemblage* a : Assemblages()) names.push_back(Quoted(a->name));
  throw py::value_error("program must be " + Choices(names) + ", not \"" + name + "\"");
}

// "2016" (Castrell, Quillan & Pennow 2016) or "1995" (Gudmundsson & Wood 1995).
std::string MethodChoices(const Assemblage& a) {
  std::vector<std::string> choices;
  for (const Method& m : a.methods) {
    choices.push_back(Quoted(m.key).append(" (").append(m.name).append(")"));
  }
  return Choices(choices);
}

// True for the assemblage's old method.
// None is the assemblage's current method.
bool IsOldMethod(const Assemblage& a, const std::optional<std::string>& key) {
  if (!key) return false;
  const std::string& method = *key;
  for (std::size_t i = 0; i < a.methods.size(); ++i) {
    if (a.methods[i].key == method) return i > 0;
  }
  std::string message = "method ";
  message.append(Quoted(method)).append(" is not a method of ").append(a.name).append(": ");
  throw py::value_error(message + MethodChoices(a));
}

// ---------------------------------------------------------------------------
// Text between Python and the core. Sample files are bytes; names that are
// not UTF-8 travel as lone surrogates and come back as the same bytes.

py::str ToPython(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                     "surrogateescape");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

std::string FromPython(py::handle text) {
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
    if (!e.matches(PyExc_ImportError)) throw;
    py::raise_from(e, PyExc_ImportError,
                   "ormic needs pandas for data frames: install it with "
                   "\"apt install python3-pandas\"");
    throw py::error_already_set();
  }
}

// ---------------------------------------------------------------------------
// A data frame of analyses as rows

class AnalysisFrame {
 public:
  explicit AnalysisFrame(py::handle analyses) : pd_(Pandas()), na_(pd_.attr("NA")) {
    if (py::isinstance(analyses, pd_.attr("DataFrame"))) {
      frame_ = py::reinterpret_borrow<py::object>(analyses);
    } else {
      try {
        frame_ = pd_.attr("DataFrame")(analyses);
      } catch (py::error_already_set& e) {
        throw InputError("the analyses cannot be made into a data frame: " +
                         std::string(py::str(e.value())));
      }
    }
    CheckColumns();
    count_ = py::len(frame_);
    if (count_ == 0) throw InputError("no analyses: the data frame has no rows");
    rows_.resize(count_);
    ReadTextColumn(kSampleColumn, &AnalysisRow::sample, true);
    ReadTextColumn(kPhaseColumn, &AnalysisRow::phase, false);
    ReadConditionColumn(kPressureColumn, &AnalysisRow::pressure);
    ReadConditionColumn(kTemperatureColumn, &AnalysisRow::temperature);
    for (int i = 0; i < kOxideCount; ++i) ReadOxideColumn(i);
  }

  const std::vector<AnalysisRow>& rows() const { return rows_; }

  // "row 4", or "row 'KV-01/g' (position 4)" when the index is not the
  // positions.
  std::string RowName(std::size_t position) const {
    const py::object index = frame_.attr("index");
    bool positional = py::isinstance(index, pd_.attr("RangeIndex")) &&
                      index.attr("start").cast<long long>() == 0 &&
                      index.attr("step").cast<long long>() == 1;
    if (positional) return "row " + std::to_string(position);
    const py::object label = index[py::int_(position)];
    return "row " + std::string(py::repr(label)) + " (position " + std::to_string(position) +
           ")";
  }

  // The message of a row that no sample file can say.
  std::string Describe(const RowError& e) const {
    std::string column;
    switch (e.field()) {
      case RowField::Sample: column = kSampleColumn; break;
      case RowField::Pressure: column = kPressureColumn; break;
      case RowField::Temperature: column = kTemperatureColumn; break;
      case RowField::Phase: column = kPhaseColumn; break;
      case RowField::Oxide: column = kOxideLabels[static_cast<std::size_t>(e.oxide() - 1)]; break;
    }
    return RowName(e.row()) + ", column " + column + ": " + e.what();
  }

 private:
  void CheckColumns() {
    const py::object columns = frame_.attr("columns");
    std::vector<std::string> needed = {kSampleColumn, kPressureColumn, kTemperatureColumn,
                                       kPhaseColumn};
    for (const char* oxide : kOxideLabels) needed.emplace_back(oxide);
    std::string missing;
    for (const std::string& name : needed) {
      const py::str key(name);
      if (!columns.contains(key)) {
        missing += missing.empty() ? "" : ", ";
        missing += name;
      } else if (py::isinstance(frame_[key], pd_.attr("DataFrame"))) {
        throw InputError("column " + name + " appears more than once");
      }
    }
    if (!missing.empty()) throw InputError("missing columns: " + missing);
  }

  py::object Column(const char* name) const { return frame_[py::str(name)]; }

  bool IsMissing(py::handle value) const {
    if (value.is_none() || value.is(na_)) return true;
    return PyFloat_Check(value.ptr()) && std::isnan(PyFloat_AsDouble(value.ptr()));
  }

  [[noreturn]] void Fail(std::size_t row, const char* column, const std::string& cause) const {
    throw InputError(RowName(row) + ", column " + column + ": " + cause);
  }

  // Text of a cell: a str, or an integer written in decimal (numbered
  // samples). A missing sample name is an error, a missing phase an empty
  // cell (a line that runs no model).
  void ReadTextColumn(const char* name, std::string AnalysisRow::*member, bool required) {
    const py::list values = Column(name).attr("tolist")();
    for (std::size_t r = 0; r < count_; ++r) {
      const py::handle v = values[r];
      if (PyUnicode_Check(v.ptr())) {
        rows_[r].*member = FromPython(v);
      } else if (PyLong_Check(v.ptr()) && !PyBool_Check(v.ptr())) {
        rows_[r].*member = std::string(py::str(v));
      } else if (IsMissing(v)) {
        if (required) Fail(r, name, "no sample name");
      } else {
        Fail(r, name, "not text: " + std::string(py::repr(v)));
      }
    }
  }

  // The numbers of a column; NaN where a cell is empty. Throws for a cell
  // that is not a number (text, a truth value, ...).
  std::vector<double> Numbers(const char* name) const {
    const py::object column = Column(name);
    const std::string kind = column.attr("dtype").attr("kind").cast<std::string>();
    std::vector<double> numbers(count_);
    if (kind == "f" || kind == "i" || kind == "u") {
      const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>(
          column.attr("to_numpy")("dtype"_a = "float64",
                                  "na_value"_a = std::numeric_limits<double>::quiet_NaN()));
      const double* data = array.data();
      numbers.assign(data, data + count_);
      return numbers;
    }
    const py::list values = column.attr("tolist")();
    for (std::size_t r = 0; r < count_; ++r) {
      const py::handle v = values[r];
      if (IsMissing(v)) {
        numbers[r] = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      if (PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr()) || PyBool_Check(v.ptr())) {
        Fail(r, name, "not a number: " + std::string(py::repr(v)));
      }
      const double x = PyFloat_AsDouble(v.ptr());
      if (x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        Fail(r, name, "not a number: " + std::string(py::repr(v)));
      }
      numbers[r] = x;
    }
    return numbers;
  }

  // Pressure and temperature: an empty cell is "not given", as in a table
  // (a sample's value comes from its first row that gives one).
  void ReadConditionColumn(const char* name, std::optional<double> AnalysisRow::*member) {
    const std::vector<double> numbers = Numbers(name);
    for (std::size_t r = 0; r < count_; ++r) {
      if (!std::isnan(numbers[r])) rows_[r].*member = numbers[r];
    }
  }

  void ReadOxideColumn(int i) {
    const char* name = kOxideLabels[static_cast<std::size_t>(i)];
    const std::vector<double> numbers = Numbers(name);
    for (std::size_t r = 0; r < count_; ++r) {
      if (std::isnan(numbers[r])) Fail(r, name, "no value (empty or NaN)");
      rows_[r].oxides[static_cast<std::size_t>(i)] = numbers[r];
    }
  }

  py::module_ pd_;
  py::object na_;  // pandas' missing value of nullable columns
  py::object frame_;
  std::size_t count_ = 0;
  std::vector<AnalysisRow> rows_;
};

// ---------------------------------------------------------------------------
// Results as the --csv table holds them

// The values of every sample, one vector per column of the results table
// with the list of warnings as well.
class ResultFrame : public SampleObserver {
 public:
  explicit ResultFrame(const Assemblage& a) : columns_(ResultColumns(a, Options())) {
    values_.resize(columns_.size());
  }

  void OnSampleResults(const CalcState& st) override {
    Collector collector{*this};
    VisitResultRow(ExtractSampleResults(st), collector, Options());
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
          frame[name] = pd.attr("Series")(list, "dtype"_a = "object");
          break;
        }
      }
    }
    return pd.attr("DataFrame")(frame, "columns"_a = order);
  }

 private:
  static ResultOptions Options() {
    ResultOptions options;
    options.warningList = true;
    return options;
  }

  struct Values {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<signed char> flags;  // -1: missing
    std::vector<std::vector<std::string>> lists;
  };

  // Takes the values of one row, column by column.
  struct Collector {
    ResultFrame& frame;
    std::size_t column = 0;
    Values& Next() { return frame.values_[column++]; }
    void Text(std::string_view text) { Next().texts.emplace_back(text); }
    void Number(double v) { Next().numbers.push_back(v); }
    void Bool(bool v) { Next().flags.push_back(v ? 1 : 0); }
    void TextList(std::span<const std::string> texts) {
      Next().lists.emplace_back(texts.begin(), texts.end());
    }
    void Missing() {
      if (frame.columns_[column].kind == ColumnKind::kBool) {
        Next().flags.push_back(-1);
      } else {
        Number(std::numeric_limits<double>::quiet_NaN());
      }
    }
  };

  std::vector<ResultColumn> columns_;
  std::vector<Values> values_;
  std::size_t rows_ = 0;
};

// ---------------------------------------------------------------------------
// One run of rows through a calculation state

// A run's outcome without the GIL: either done, or the failure to describe.
struct RunFailure {
  std::optional<RowError> row;
  std::optional<RunError> run;
};

// Runs the rows as one sample file through the program's pipeline in `st`.
// Rows that no sample file can say fail before the state is touched.
RunFailure RunRows(CalcState& st, const std::vector<AnalysisRow>& rows, bool oldMethod,
                   ReportWriter& out, SampleObserver* observer) {
  RunFailure failure;
  try {
    SampleReader in;
    in.OpenText(SampleFileText(rows), "analyses");
    st.useOldMethod = oldMethod;
    RunPipeline(st, in, out, observer);
  } catch (const RowError& e) {
    failure.row = e;
  } catch (const RunError& e) {
    failure.run = e;
  }
  return failure;
}

void RaiseFailure(const RunFailure& failure, const AnalysisFrame& frame) {
  if (failure.row) throw InputError(frame.Describe(*failure.row));
  if (failure.run) throw InputError(DescribeRunError(*failure.run));
}

// A calculation state over any number of runs, one run at a time.
class Session {
 public:
  explicit Session(const Assemblage& program) : state_(std::make_unique<CalcState>(program)) {}

  const Assemblage& program() const { return *state_->assemblage; }

  py::object Run(py::handle analyses, const std::optional<std::string>& method) {
    const bool oldMethod = IsOldMethod(program(), method);
    const AnalysisFrame frame(analyses);
    ResultFrame results(program());
    RunFailure failure;
    {
      py::gil_scoped_release nogil;
      std::lock_guard<std::mutex> lock(mutex_);
      ReportWriter out;
      out.CreateDiscarding();
      failure = RunRows(*state_, frame.rows(), oldMethod, out, &results);
    }
    RaiseFailure(failure, frame);
    return results.ToFrame();
  }

  py::str Report(py::handle analyses, const std::optional<std::string>& method) {
    const bool oldMethod = IsOldMethod(program(), method);
    const AnalysisFrame frame(analyses);
    ReportWriter out;
    RunFailure failure;
    {
      py::gil_scoped_release nogil;
      std::lock_guard<std::mutex> lock(mutex_);
      out.CreateInMemory();
      failure = RunRows(*state_, frame.rows(), oldMethod, out, nullptr);
    }
    RaiseFailure(failure, frame);
    return ToPython(out.text());
  }

 private:
  std::unique_ptr<CalcState> state_;
  std::mutex mutex_;
};

// ---------------------------------------------------------------------------
// Reading files

py::object ReadSamples(py::handle path, const std::string& programName,
                       const std::optional<std::string>& sheet) {
  ProgramOf(programName);  // a known program, though every one reads files alike
  const py::module_ os = py::module_::import("os");
  const std::string file = py::bytes(os.attr("fsencode")(path));
  std::vector<AnalysisRow> rows;
  std::optional<RunError> failure;
  {
    py::gil_scoped_release nogil;
    try {
      rows = AnalysisRowsOfFile(file, sheet);
    } catch (const RunError& e) {
      failure = e;
    }
  }
  if (failure) {
    const std::string message = DescribeRunError(*failure);
    if (failure->IsInputError()) throw InputError(message);
    // The file cannot be opened or read.
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
  }

  const py::module_ pd = Pandas();
  const std::size_t n = rows.size();
  py::list samples(n);
  py::list phases(n);
  std::vector<std::vector<double>> numbers(2 + kOxideCount, std::vector<double>(n));
  for (std::size_t r = 0; r < n; ++r) {
    const AnalysisRow& row = rows[r];
    samples[r] = ToPython(row.sample);
    phases[r] = ToPython(row.phase);
    // A later row of a table's sample may leave them empty.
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
  auto add = [&](const char* name, py::object values) {
    columns[py::str(name)] = std::move(values);
    order.append(py::str(name));
  };
  add(kSampleColumn, samples);
  add(kPressureColumn, array(0));
  add(kTemperatureColumn, array(1));
  add(kPhaseColumn, phases);
  for (int i = 0; i < kOxideCount; ++i) {
    add(kOxideLabels[static_cast<std::size_t>(i)], array(static_cast<std::size_t>(2 + i)));
  }
  return pd.attr("DataFrame")(columns, "columns"_a = order);
}

// ---------------------------------------------------------------------------
// Docstrings

constexpr const char* kModuleDoc = R"(Oxygen fugacity of garnet and spinel peridotite.

The calculation of the programs vantor (garnet - olivine - orthopyroxene) and
brenmar (spinel - olivine - orthopyroxene) on pandas data frames: log fO2 of
each redox equilibrium with its propagated 1 sigma, the covariance-weighted
mean with its fit, and every value relative to the FMQ buffer.

Analyses are a data frame with one row per mineral analysis and the columns
sample, pressure_kbar, temperature_C, phase and the eleven oxides SiO2, TiO2,
Al2O3, Cr2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O (wt %). Consecutive rows
with the same sample name form one sample of exactly three analyses; its
pressure (kbar) and temperature (deg C) come from its first row that gives
them (an empty cell or NaN is "not given"). Phases are spelled as in sample
files: g, opx, ol, cpx (vantor); sp, opx, ol (brenmar).

    >>> import ormic
    >>> analyses = ormic.read_samples("garnet_peridotite.txt")
    >>> results = ormic.vantor(analyses)
    >>> print(ormic.report(analyses))

Methods: "2016" (Castrell, Quillan & Pennow 2016, the default), "1995"
(Gudmundsson & Wood 1995, vantor) and "1990" (Bryndzia & Wood 1990, brenmar).

Input that no run can take raises InputError (a ValueError) naming the row
and column, or the file and line. pandas is imported when first needed.)";

constexpr const char* kReadSamplesDoc = R"(read_samples(path, program="vantor", sheet=None) -> pandas.DataFrame

Reads a sample file into a data frame of analyses: one row per mineral line,
in reading order, with the columns sample, pressure_kbar, temperature_C,
phase and the eleven oxides SiO2 ... K2O. Every row carries its sample's
pressure and temperature; phase names are as the file spells them (without
surrounding blanks and commas).

program is "vantor" or "brenmar"; sheet chooses the sheet of a spreadsheet
and is not given for sample files.

Raises InputError (a ValueError) "FILE:LINE: cause" for a file the programs
would stop at, and OSError for a file that cannot be opened or read.)";

// The docstring of a program's function, e.g. vantor(): its signature, the
// columns of its results and its methods.
std::string ProgramDoc(const Assemblage& a) {
  std::string columns;
  for (const ResultColumn& c : ResultColumns(a, ResultOptions{true})) {
    if (!columns.empty()) columns += ", ";
    columns += c.name;
  }
  std::string doc(a.name);
  doc.append("(analyses, method=").append(Quoted(a.methods[0].key)).append(") -> pandas.DataFrame\n\n");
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
      "; the first is the default.\nRaises InputError for analyses no sample file can say, "
      "ValueError for an\nunknown method. The calculation runs without the GIL.");
  return doc;
}

constexpr const char* kReportDoc = R"(report(analyses, program="vantor", method=None) -> str

The report text of the analyses, computed in a fresh calculation state: byte
for byte what the program writes for the equivalent sample file. Non-UTF-8
bytes of sample names come back as surrogate escapes.

method: a key of the program's methods ("2016", "1995" for vantor, "2016",
"1990" for brenmar); None is its current method.
Raises InputError for analyses no sample file can say, ValueError for an
unknown program or method. The calculation runs without the GIL.)";

constexpr const char* kSessionDoc = R"(Session(program="vantor")

One calculation state over several runs, as one window session over several
Run commands: stored analyses (of a phase a later sample lacks) and results
carry over from sample to sample and from run to run. The module-level
functions use a fresh state for every call. A session runs one call at a
time; calls from several threads wait for each other.)";

constexpr const char* kSessionRunDoc = R"(run(analyses, method=None) -> pandas.DataFrame

One run in this session's state; the results as vantor() / brenmar() give
them. A run that raises leaves the state as it was.)";

constexpr const char* kSessionReportDoc = R"(report(analyses, method=None) -> str

One run in this session's state; the report text as report() gives it.)";

}  // namespace
}  // namespace ormic

PYBIND11_MODULE(ormic, m) {
  using namespace ormic;
  // Every docstring starts with its signature as Python users write it.
  py::options options;
  options.disable_function_signatures();
  m.doc() = kModuleDoc;
  py::register_exception<InputError>(m, "InputError", PyExc_ValueError).doc() =
      "Analyses or a sample file that no run can take; the message names the row and column, "
      "or the file and line, and the cause.";

  m.def("read_samples", &ReadSamples, kReadSamplesDoc, py::arg("path"),
        py::arg("program") = "vantor", py::arg("sheet") = py::none());
  // One function per program: vantor(), brenmar().
  for (const Assemblage* a : Assemblages()) {
    const std::string name(a->name);
    const std::string doc = ProgramDoc(*a);
    m.def(
        name.c_str(),
        [a](py::handle analyses, const std::optional<std::string>& method) {
          return Session(*a).Run(analyses, method);
        },
        doc.c_str(), py::arg("analyses"), py::arg("method") = std::string(a->methods[0].key));
  }
  m.def(
      "report",
      [](py::handle analyses, const std::string& program, const std::optional<std::string>& method) {
        return Session(ProgramOf(program)).Report(analyses, method);
      },
      kReportDoc, py::arg("analyses"), py::arg("program") = "vantor", py::arg("method") = py::none());

  py::class_<Session>(m, "Session", kSessionDoc)
      .def(py::init([](const std::string& program) {
             return std::make_unique<Session>(ProgramOf(program));
           }),
           "Session(program=\"vantor\")\n\nA fresh calculation state of the program "
           "(\"vantor\" or \"brenmar\").",
           py::arg("program") = "vantor")
      .def_property_readonly(
          "program", [](const Session& s) { return std::string(s.program().name); },
          "\"vantor\" or \"brenmar\"")
      .def("run", &Session::Run, kSessionRunDoc, py::arg("analyses"), py::arg("method") = py::none())
      .def("report", &Session::Report, kSessionReportDoc, py::arg("analyses"),
           py::arg("method") = py::none())
      .def("__repr__", [](const Session& s) {
        return std::string("ormic.Session(program=").append(Quoted(s.program().name)).append(")");
      });
}
