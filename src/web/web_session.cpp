// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation of the web page, compiled to WebAssembly and run in the
// page's worker. One instance of the module is one window session of each
// program: its calculation states live as long as the page, so stored
// analyses carry over from run to run as in the desktop window.
//
// The worker mounts the chosen file read-only, calls ormic_run, and receives
// the report in pieces, the results table row by row and the plot points
// through the functions imported below (web/src/worker.js defines them):
//
//   Module.onReportPiece(bytes, newlines)
//                                    the next bytes of the report (Uint8Array)
//                                    and the number of line ends in them
//   Module.onTableRow(bytes, facts)  the results table: its header row
//                                    alone as soon as the report has been
//                                    created (no facts), then the next whole
//                                    rows, one per sample (a withheld one
//                                    with its reason); their bytes as the
//                                    desktop's NAME_o.csv has them, CR LF
//                                    included (Uint8Array); and two numbers
//                                    per row (Float64Array): the report line
//                                    (from 0) at which the sample's part of
//                                    the report begins, and whether its
//                                    weighted mean's f is within the
//                                    method's limit (1, 0; NaN: no mean)
//   Module.onPlotPoint(name, pressure, deltaFmq, sigma, [r1..r4], temperature,
//                      [low, high of each kind of error bar])
//                                    per sample with results; the bars in
//                                    the order of ErrorBars (ormic_describe's
//                                    errorBars), NaN where the sample has none
//                                    of that kind
//   Module.onProgress(samples, bytesRead, fileBytes)
//                                    every 64 samples (reported or not);
//                                    returning true cancels the run before
//                                    the next sample
//
// Points are handed over in batches, each time before onProgress and at the
// end of the run: one call into JavaScript per batch rather than per sample.
// The report's pieces and the table's rows come in batches of about 1 MiB
// (and at the end of the run): the page writes each into a file, and a write
// there costs about as much for a few bytes as for a megabyte. The bytes of
// onReportPiece and onTableRow are a view of the module's memory, valid
// during the call only: what is kept must be copied.
//
// The file is a sample file or a table of analyses (.xlsx, .ods, .csv or
// .tsv), read as the desktop's Run command reads it, by the same readers.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_error.h"
#include "input/sample_reader.h"
#include "assemblages/assemblages.h"
#include "oxybar/pt.h"
#include "oxybar/uncertainty.h"
#include "report/plot_data.h"
#include "report/report_writer.h"
#include "report/results_csv.h"
#include "report/results_screen.h"
#include "report/results_table.h"
#include "report/run_warnings.h"
#include "command/run_command.h"

// clang-format off
EM_JS(void, ormic_report_piece, (const char* data, int size, int newlines), {
  Module.onReportPiece(HEAPU8.subarray(data, data + size), newlines);
});
EM_JS(void, ormic_table_row, (const char* data, int size, const double* facts, int count), {
  Module.onTableRow(HEAPU8.subarray(data, data + size), HEAPF64.subarray(facts >> 3, (facts >> 3) + 2 * count));
});
// `count` points: their names at the offsets `nameAt` (each ended by a zero
// byte), `stride` values each (pressure, deltaFmq, sigma, r1..r4,
// temperature, then the low and high ΔFMQ of each kind of error bar).
EM_JS(void, ormic_plot_points, (const char* names, const std::uint32_t* nameAt, const double* values,
                                int count, int stride), {
  for (var i = 0; i < count; ++i) {
    var v = (values >> 3) + stride * i;
    Module.onPlotPoint(UTF8ToString(names + HEAPU32[(nameAt >> 2) + i]), HEAPF64[v], HEAPF64[v + 1],
                       HEAPF64[v + 2], [HEAPF64[v + 3], HEAPF64[v + 4], HEAPF64[v + 5], HEAPF64[v + 6]],
                       HEAPF64[v + 7], Array.from(HEAPF64.subarray(v + 8, v + stride)));
  }
});
EM_JS(int, ormic_progress, (double samples, double bytesRead, double fileBytes), {
  return Module.onProgress(samples, bytesRead, fileBytes) ? 1 : 0;
});
// clang-format on

namespace ormic {
namespace {

// The size of the report's pieces and of the table's batches of rows.
constexpr std::size_t kPieceSize = 1 << 20;

// While the samples of a run are computed: the page's answer to onProgress
// is then heeded.
bool cancellable = false;
std::string reportFile;

// Where the report stands: the line ends handed to the page, and those of
// the text the writer still holds (counted once each).
class ReportLines {
 public:
  void Handed(std::size_t size, int newlines) {
    handedBytes_ += size;
    handedLines_ += static_cast<std::uint64_t>(newlines);
  }
  void Follow(const ReportWriter* out) {
    out_ = out;
    handedBytes_ = handedLines_ = countedBytes_ = countedLines_ = 0;
  }
  // The line ends written so far.
  std::uint64_t Count() {
    if (handedBytes_ >= countedBytes_) {
      countedBytes_ = handedBytes_;
      countedLines_ = handedLines_;
    }
    if (out_ != nullptr) {
      const std::string_view held = out_->text();
      const std::size_t from = static_cast<std::size_t>(countedBytes_ - handedBytes_);
      if (held.size() > from) {
        countedLines_ += static_cast<std::uint64_t>(CountLineEnds(held.data() + from, held.size() - from));
        countedBytes_ = handedBytes_ + held.size();
      }
    }
    return countedLines_;
  }

 private:
  const ReportWriter* out_ = nullptr;
  std::uint64_t handedBytes_ = 0;
  std::uint64_t handedLines_ = 0;
  std::uint64_t countedBytes_ = 0;
  std::uint64_t countedLines_ = 0;
};
ReportLines reportLines;

// What the last run tells beside its report: its warnings in one line, and
// how many samples each program has computed in this session (since the
// page opened or was reset).
WarningTally warningTally;
std::vector<std::pair<const Assemblage*, std::int64_t>> sessionSamples;

std::int64_t& SessionSamples(const Assemblage& a) {
  for (auto& [program, samples] : sessionSamples) {
    if (program == &a) return samples;
  }
  sessionSamples.emplace_back(&a, 0);
  return sessionSamples.back().second;
}

// The results table's rows for the page, in batches, with the facts of
// each row; the run's warnings are counted as the rows go.
class TableRows : public SampleObserver {
 public:
  explicit TableRows(const CalcState& st) : state_(st) {}
  void OnRunStart(const std::string& reportPath) override {
    reportFile = reportPath;
    cancellable = true;
    // At once: it tells the page that the report exists. Its groups of
    // columns are the run's (known once the input is open: a table may give
    // sigma columns).
    const std::string header = CsvHeader(*state_.assemblage, ResultOptionsFor(state_)) + "\r\n";
    ormic_table_row(header.data(), static_cast<int>(header.size()), nullptr, 0);
  }
  void OnSampleResults(const CalcState& st) override {
    // The row's bytes as they are (a sample name need not be UTF-8), with
    // its CR LF line end.
    rows_ += CsvRow(st);
    rows_ += "\r\n";
    const SampleResults r = ExtractSampleResults(st);
    const std::optional<bool> fit = FitWithinLimit(r);
    facts_.push_back(static_cast<double>(sampleStart_));
    facts_.push_back(fit ? (*fit ? 1.0 : 0.0) : std::numeric_limits<double>::quiet_NaN());
    warningTally.Add(r);
  }
  bool OnSampleDone(const RunProgress& progress) override {
    // The next sample's part of the report begins here.
    sampleStart_ = reportLines.Count();
    samples_ = progress.samples;
    if ((progress.samples & 63) == 0 && rows_.size() >= kPieceSize) Flush();
    return true;
  }
  // Hands the rows gathered since the last time to the page.
  void Flush() {
    if (!rows_.empty()) {
      ormic_table_row(rows_.data(), static_cast<int>(rows_.size()), facts_.data(),
                      static_cast<int>(facts_.size() / 2));
    }
    rows_.clear();
    facts_.clear();
  }
  std::int64_t samples() const { return samples_; }

 private:
  const CalcState& state_;
  std::string rows_;
  std::vector<double> facts_;
  std::uint64_t sampleStart_ = 0;  // the first sample's part begins with the report
  std::int64_t samples_ = 0;
};

// The plot's points for the page, in batches; a withheld sample has none.
class PlotPoints : public SampleObserver {
 public:
  // The values of a point: eight, then two per kind of error bar.
  static constexpr int kPointValues = 8 + 2 * kErrorBarChoices;

  void OnSampleResults(const CalcState& st) override {
    const SampleResults r = ExtractSampleResults(st);
    if (r.Withheld()) return;
    const PlotSample p = PlotSampleFrom(r);
    nameAt_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_ += p.name;
    names_.push_back('\0');
    values_.insert(values_.end(), {p.pressure, p.deltaFmq, p.sigma, p.equilibriumDeltaFmq[0],
                                   p.equilibriumDeltaFmq[1], p.equilibriumDeltaFmq[2],
                                   p.equilibriumDeltaFmq[3], p.temperature});
    for (int k = 0; k < kErrorBarChoices; ++k) {
      double low = 0;
      double high = 0;
      if (!p.ErrorBar(static_cast<ErrorBars>(k), low, high)) {
        low = high = std::numeric_limits<double>::quiet_NaN();
      }
      values_.push_back(low);
      values_.push_back(high);
    }
  }
  bool OnSampleDone(const RunProgress& progress) override {
    if ((progress.samples & 63) == 0) Flush();
    return true;
  }
  void Flush() {
    if (!nameAt_.empty()) {
      ormic_plot_points(names_.data(), nameAt_.data(), values_.data(), static_cast<int>(nameAt_.size()),
                        kPointValues);
    }
    names_.clear();
    nameAt_.clear();
    values_.clear();
  }

 private:
  std::string names_;
  std::vector<std::uint32_t> nameAt_;
  std::vector<double> values_;
};

// The page is asked every 64 samples whether to go on; a cancelled run ends
// as on the desktop (RunError Cancelled, the report as far as written).
class PageProgress : public SampleObserver {
 public:
  bool OnSampleDone(const RunProgress& progress) override {
    if ((progress.samples & 63) != 0) return true;
    return ormic_progress(static_cast<double>(progress.samples),
                          static_cast<double>(progress.bytesRead),
                          static_cast<double>(progress.fileBytes)) == 0;
  }
};

void ReportPiece(void* /*context*/, const char* data, std::size_t size) {
  const int newlines = CountLineEnds(data, size);
  reportLines.Handed(size, newlines);
  ormic_report_piece(data, static_cast<int>(size), newlines);
}

// One calculation state per program, for the whole page session (until the
// page resets them).
std::vector<std::unique_ptr<CalcState>> states;
CalcState& State(const Assemblage& a) {
  for (const auto& st : states) {
    if (st->assemblage == &a) return *st;
  }
  states.push_back(std::make_unique<CalcState>(a));
  return *states.back();
}

// The bundled example of each program, which the page offers to try (its
// files are in the site's examples/ folder): the file's name and what the
// page calls it.
struct Example {
  std::string_view program;
  std::string_view file;
  std::string_view label;
};
constexpr Example kExamples[] = {
    {"vantor", "garnet_peridotite.txt", "garnet"},
    {"brenmar", "spinel_peridotite.txt", "spinel"},
};

// Strings handed to the page stay until the next call that makes one.
std::string answer;

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

template <class Range, class Each>
void AppendJsonList(std::string& out, const Range& items, Each each) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    each(item);
  }
  out += ']';
}

// The warnings and the withheld samples of the last run (ormic_run_summary).
RunWarnings runWarnings;
WithheldCount withheldCount;

// The run-wide uncertainty settings as the page's fields give them: each
// field's text (empty: not given), read as the batch program reads the
// option's value. Field 0 sigma T (K), 1 sigma P (kbar), 2 Monte-Carlo
// draws, 3 seed. Returns false with the core's message for a bad one.
enum UncertaintyField { kSigmaT, kSigmaP, kDraws, kSeed, kUncertaintyFields };
bool ReadUncertaintyField(int field, const char* text, UncertaintySettings& u, std::string* error) {
  if (text == nullptr || *text == '\0') return true;
  switch (field) {
    case kSigmaT: return ParseSigma(text, u.sigmaT, error);
    case kSigmaP: return ParseSigma(text, u.sigmaP, error);
    case kDraws: return ParseDraws(text, u.monteCarlo, error);
    case kSeed: return ParseSeed(text, u.seed, error);
    default: return true;
  }
}

// The columns shown on screen as JSON (ormic_describe's `screen`,
// ormic_screen_columns): heading; value, sigma: indices into the results
// columns; decimals; fit.
void AppendScreenColumns(std::string& out, const std::vector<ScreenColumn>& columns) {
  AppendJsonList(out, columns, [&](const ScreenColumn& c) {
    out += "{\"heading\":";
    AppendJsonString(out, c.heading);
    out += ",\"value\":" + std::to_string(c.value) + ",\"sigma\":" + std::to_string(c.sigma) +
           ",\"decimals\":" + std::to_string(c.decimals) + ",\"fit\":" + (c.fit ? "true" : "false") + '}';
  });
}

std::string lastError;
std::string lastErrorPath;
int lastErrorLine = 0;
int lastErrorKind = 0;

}  // namespace
}  // namespace ormic

extern "C" {

// Runs one sample file or table with the program of that name ("vantor",
// "brenmar"; see ormic_describe); `sheet` names the sheet of a workbook to
// run (null or empty: the first sheet with a header row, as without the
// desktop's --sheet). Returns 0 when the run ended well, 1 after an input,
// table or file error (ormic_error_* describe it; the report is as far as it
// was written, and was not created at all when the file could not be opened
// or the table not read), 2 when the page cancelled it, 3 for a program that
// does not exist. `pieceBytes` is the size of the report's pieces (0: 1 MiB):
// a page that cannot cancel between samples and stops the worker instead
// asks for smaller ones, so that less of the report is lost.
EMSCRIPTEN_KEEPALIVE int ormic_run(const char* program, int oldMethod, const char* inputPath,
                                   const char* sheet, int pieceBytes) {
  using namespace ormic;
  const Assemblage* assemblage = FindAssemblage(program);
  if (assemblage == nullptr) return 3;
  CalcState& st = State(*assemblage);
  st.useOldMethod = oldMethod != 0;
  lastError.clear();
  lastErrorPath.clear();
  lastErrorLine = 0;
  lastErrorKind = 0;
  reportFile.clear();
  cancellable = false;
  warningTally.Clear();
  TableRows rows(st);
  PlotPoints points;
  PageProgress progress;
  runWarnings.Clear();
  withheldCount = WithheldCount();
  ObserverList observers;
  observers.Add(&rows);
  observers.Add(&points);
  observers.Add(&progress);
  observers.Add(&runWarnings);
  observers.Add(&withheldCount);
  int status = 0;
  try {
    SampleReader in;
    TableOptions tableOptions;
    if (sheet != nullptr) tableOptions.sheet = sheet;
    tableOptions.ptFromAnalyses = st.pt.on;
    std::vector<std::string> inputWarnings;
    const std::string reportPath = OpenRunInput(in, inputPath, tableOptions, &inputWarnings);
    ReportWriter out;
    out.CreateStreaming(reportPath, ReportPiece, nullptr,
                        pieceBytes > 0 ? static_cast<std::size_t>(pieceBytes) : kPieceSize);
    reportLines.Follow(&out);
    RunOpenFiles(st, in, out, observers.Get(), inputWarnings, Assemblages());
    reportLines.Follow(nullptr);
  } catch (const RunError& e) {
    reportLines.Follow(nullptr);
    lastError = e.cause();
    lastErrorPath = std::string(FileNamePart(e.path()));
    lastErrorLine = e.line();
    lastErrorKind = static_cast<int>(e.kind()) + 1;
    status = e.kind() == RunError::Kind::Cancelled ? 2 : 1;
  }
  rows.Flush();
  points.Flush();
  SessionSamples(*assemblage) += rows.samples();
  cancellable = false;
  return status;
}

// P and T of the program's next runs: `pairing` empty (or null) as the file
// gives them, else from the analyses with that pairing ("NG09:NG85",
// "BA91"); `pressure` (kbar) is the spinel assemblage's where a table gives
// none, NaN for the default. Returns 0, 1 for a pairing the program does not
// offer (ormic_error_cause says why), 3 for a program that does not exist.
// A reset keeps the choice.
EMSCRIPTEN_KEEPALIVE int ormic_set_pt(const char* program, const char* pairing, double pressure) {
  using namespace ormic;
  const Assemblage* assemblage = FindAssemblage(program);
  if (assemblage == nullptr) return 3;
  PtSettings pt;
  pt.on = pairing != nullptr && *pairing != '\0';
  if (pt.on) {
    pt.pairing = pairing;
    std::string error;
    if (!CheckPtPairing(*assemblage, pt.pairing, &error)) {
      lastError = error;
      return 1;
    }
  }
  pt.pressure = pressure;
  State(*assemblage).pt = pt;
  return 0;
}

// The uncertainties of the program's next runs, as the batch program's
// --sigma-pt (`withPt` non-zero), --sigma-t K, --sigma-p KBAR, --monte-carlo
// N and --seed S give them: each a text as typed, empty (or null) for an
// option not given (no sigma, no Monte-Carlo check, seed 1). The draws run
// on the one thread of the module. Returns "" when the settings are usable
// (and takes them), else the core's message on the first bad field (the
// settings are then left as they were); "no program NAME" for a program
// that does not exist. A reset keeps the choice.
EMSCRIPTEN_KEEPALIVE const char* ormic_set_uncertainty(const char* program, const char* sigmaT,
                                                       const char* sigmaP, int withPt,
                                                       const char* draws, const char* seed) {
  using namespace ormic;
  answer.clear();
  const Assemblage* assemblage = FindAssemblage(program);
  if (assemblage == nullptr) {
    answer = "no program " + std::string(program == nullptr ? "" : program);
    return answer.c_str();
  }
  UncertaintySettings u;
  const char* texts[kUncertaintyFields] = {sigmaT, sigmaP, draws, seed};
  for (int field = 0; field < kUncertaintyFields; ++field) {
    if (!ReadUncertaintyField(field, texts[field], u, &answer)) return answer.c_str();
  }
  u.withPt = withPt != 0;
  UncertaintySettings& kept = State(*assemblage).uncertainty;
  u.fromTable = kept.fromTable;  // the last run's, until the next run reads its input
  kept = u;
  return answer.c_str();
}

// What is wrong with one field of the uncertainty settings (0 sigma T, 1
// sigma P, 2 Monte-Carlo draws, 3 seed; empty text: not given): the core's
// message, or "" when the text is usable.
EMSCRIPTEN_KEEPALIVE const char* ormic_uncertainty_error(int field, const char* text) {
  using namespace ormic;
  answer.clear();
  UncertaintySettings u;
  ReadUncertaintyField(field, text, u, &answer);
  return answer.c_str();
}

// Forgets what every program has stored from earlier runs, as a page that
// has just opened: the next run starts from a new calculation state.
EMSCRIPTEN_KEEPALIVE void ormic_reset() {
  using namespace ormic;
  // The choices of P and T and of the uncertainties are the page's, not
  // what runs stored.
  struct Kept {
    const Assemblage* assemblage;
    PtSettings pt;
    UncertaintySettings uncertainty;
  };
  std::vector<Kept> kept;
  for (const auto& st : states) kept.push_back({st->assemblage, st->pt, st->uncertainty});
  states.clear();
  sessionSamples.clear();
  for (const Kept& k : kept) {
    CalcState& st = State(*k.assemblage);
    st.pt = k.pt;
    st.uncertainty = k.uncertainty;
  }
}

// The line that tells that the next run of a program uses what its earlier
// runs stored, with the samples it has computed in this session (since the
// page opened or was reset; reported or not, those of cancelled and failed
// runs included); empty before its first sample.
EMSCRIPTEN_KEEPALIVE const char* ormic_session_note(const char* program) {
  const ormic::Assemblage* a = ormic::FindAssemblage(program);
  ormic::answer = a == nullptr ? std::string() : ormic::SessionNote(ormic::SessionSamples(*a));
  return ormic::answer.c_str();
}

// The warnings of the last run's reported samples in one line ("12
// warnings in 6 samples: ...", asking whether the file is another program's
// when its lines name that program's phases); empty when there were none.
EMSCRIPTEN_KEEPALIVE const char* ormic_warning_summary() {
  ormic::answer = ormic::warningTally.Summary(ormic::Assemblages());
  return ormic::answer.c_str();
}

// What the page shows that the calculation defines, as JSON: the version;
// the most rows the results on screen show (screenRows);
// the uncertainty settings (maxDraws, the most Monte-Carlo draws; seed, the
// default seed as text; errorBars, the kinds of the plot's error bars in the
// order of the points' bars: key and label);
// every program with its description, phases (name, mineral), bundled
// example, methods (key, name, the fit limit of the weighted mean, the
// plot's labels, with the main series' legend for each kind of error bar
// in mainWithBars), reactions, results columns and the columns shown on
// screen (heading; value, sigma: indices into the columns; decimals, -1 for
// the value as the table has it; fit: f against its limit); and for every
// error kind (index = kind as ormic_error_kind gives it, 0: none) the error
// box's first line and whether the run leaves a partial report.
EMSCRIPTEN_KEEPALIVE const char* ormic_describe() {
  using namespace ormic;
  std::string& out = answer;
  out = "{\"version\":";
  AppendJsonString(out, ORMIC_VERSION);
  out += ",\"screenRows\":" + std::to_string(kScreenRowLimit);
  out += ",\"uncertainty\":{\"maxDraws\":" + std::to_string(UncertaintySettings::kMaxDraws) +
         ",\"seed\":\"" + std::to_string(UncertaintySettings{}.seed) + "\",\"errorBars\":[";
  for (int k = 0; k < kErrorBarChoices; ++k) {
    const auto bars = static_cast<ErrorBars>(k);
    if (k > 0) out += ',';
    out += "{\"key\":";
    AppendJsonString(out, ErrorBarsKey(bars));
    out += ",\"label\":";
    AppendJsonString(out, ErrorBarsLabel(bars));
    out += '}';
  }
  out += "]}";
  out += ",\"programs\":";
  AppendJsonList(out, Assemblages(), [&](const Assemblage* a) {
    out += "{\"name\":";
    AppendJsonString(out, a->name);
    out += ",\"description\":";
    AppendJsonString(out, a->description);
    out += ",\"phases\":";
    AppendJsonList(out, a->phases, [&](const Phase& p) {
      out += "{\"name\":";
      AppendJsonString(out, p.name);
      out += ",\"mineral\":";
      AppendJsonString(out, p.mineral);
      out += '}';
    });
    out += ",\"example\":";
    const Example* example = nullptr;
    for (const Example& e : kExamples) {
      if (e.program == a->name) example = &e;
    }
    if (example == nullptr) {
      out += "null";
    } else {
      out += "{\"file\":";
      AppendJsonString(out, example->file);
      out += ",\"label\":";
      AppendJsonString(out, example->label);
      out += '}';
    }
    out += ",\"methods\":";
    AppendJsonList(out, a->methods, [&](const Method& m) {
      const bool old = &m != &a->methods[0];
      const PlotLabels labels = PlotLabelsOf(*a, old);
      out += "{\"key\":";
      AppendJsonString(out, m.key);
      out += ",\"name\":";
      AppendJsonString(out, m.name);
      out += ",\"fitLimit\":";
      if (m.formsMean) {
        AppendJsonString(out, m.fitLimitText);
      } else {
        out += "null";
      }
      out += ",\"plot\":{\"title\":";
      AppendJsonString(out, labels.title);
      out += ",\"xAxis\":";
      AppendJsonString(out, labels.xAxis);
      out += ",\"yAxis\":";
      AppendJsonString(out, labels.yAxis);
      out += ",\"main\":";
      AppendJsonString(out, labels.mainSeries);
      out += ",\"mainWithBars\":[";
      for (int k = 0; k < kErrorBarChoices; ++k) {
        if (k > 0) out += ',';
        AppendJsonString(out, MainSeriesWithBars(labels, static_cast<ErrorBars>(k)));
      }
      out += ']';
      out += ",\"showsMean\":";
      out += m.formsMean ? "true" : "false";
      out += ",\"equilibria\":";
      AppendJsonList(out, labels.equilibria, [&](const std::string& s) { AppendJsonString(out, s); });
      out += ",\"fmq\":";
      AppendJsonString(out, labels.fmq);
      const PlotLabels againstT = PlotLabelsOf(*a, old, PlotAxis::kTemperature);
      out += ",\"titleTemperature\":";
      AppendJsonString(out, againstT.title);
      out += ",\"xAxisTemperature\":";
      AppendJsonString(out, againstT.xAxis);
      out += ",\"noSamples\":";
      AppendJsonString(out, kNoSamplesNote);
      out += ",\"notPlotted\":";
      AppendJsonString(out, kNotPlottedNote);
      out += "}}";
    });
    out += ",\"pt\":";
    const PtChoiceList choices = PtChoicesOf(*a);
    if (choices.thermometers.empty()) {
      out += "null";
    } else {
      const auto entries = [&](const std::vector<PtCalibrationEntry>& list) {
        AppendJsonList(out, list, [&](const PtCalibrationEntry& e) {
          out += "{\"key\":";
          AppendJsonString(out, e.key);
          out += ",\"name\":";
          AppendJsonString(out, e.name);
          out += ",\"reference\":";
          AppendJsonString(out, e.reference);
          out += ",\"caveat\":";
          AppendJsonString(out, e.caveat);
          out += ",\"isDefault\":";
          out += e.isDefault ? "true" : "false";
          out += '}';
        });
      };
      out += "{\"thermometers\":";
      entries(choices.thermometers);
      out += ",\"barometers\":";
      entries(choices.barometers);
      out += ",\"advice\":";
      AppendJsonString(out, PtAdviceText(*a));
      out += ",\"columns\":";
      AppendJsonList(out, ResultColumns(*a, ResultOptions{.pt = true}),
                     [&](const ResultColumn& c) { AppendJsonString(out, c.name); });
      out += '}';
    }
    out += ",\"reactions\":";
    AppendJsonList(out, a->reactions, [&](const Reaction& r) {
      out += "{\"label\":";
      AppendJsonString(out, r.label);
      out += ",\"text\":";
      AppendJsonString(out, r.text);
      out += '}';
    });
    out += ",\"columns\":";
    AppendJsonList(out, ResultColumns(*a), [&](const ResultColumn& c) { AppendJsonString(out, c.name); });
    out += ",\"screen\":";
    AppendScreenColumns(out, ScreenColumns(*a));
    out += '}';
  });
  out += ",\"errors\":[{\"headline\":\"The run failed.\",\"leavesReport\":false}";
  for (int k = 0; k < kRunErrorKinds; ++k) {
    const auto kind = static_cast<RunError::Kind>(k);
    out += ",{\"headline\":";
    AppendJsonString(out, RunErrorHeadline(kind));
    out += ",\"leavesReport\":";
    out += LeavesPartialReport(kind) ? "true" : "false";
    out += '}';
  }
  out += "]}";
  return out.c_str();
}

// The columns a run of the program shows on screen, as JSON in the shape of
// ormic_describe's `screen`, with indices into the run's own results
// columns (the header row onTableRow hands over): those of describe, and
// after the fit those of the run's uncertainties of P and T and of its
// Monte-Carlo check. Asked when the header row comes, they are the run's
// (a table's sigma columns are known then); before, those the settings
// give with the last run's input; "[]" for a program that does not exist.
EMSCRIPTEN_KEEPALIVE const char* ormic_screen_columns(const char* program) {
  using namespace ormic;
  answer.clear();
  const Assemblage* a = FindAssemblage(program);
  if (a == nullptr) {
    answer = "[]";
  } else {
    AppendScreenColumns(answer, ScreenColumns(*a, ResultOptionsFor(State(*a))));
  }
  return answer.c_str();
}

// The report's name for an input file's name, as the desktop names it
// ("xeno.txt" -> "xeno_o.txt", "xeno.v2.csv" -> "xeno.v2_o.txt"), and the
// results table's beside it.
EMSCRIPTEN_KEEPALIVE const char* ormic_report_name(const char* inputName) {
  ormic::answer = ormic::ReportPathFor(inputName);
  return ormic::answer.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ormic_table_name(const char* reportName) {
  ormic::answer = ormic::CsvPathForReport(reportName);
  return ormic::answer.c_str();
}

// What pointing at a point of the plot shows after the sample's name: its
// values (pressure, ΔFMQ, sigma, the ΔFMQ of equilibria 1-4 and temperature,
// as the plot's points come), which of its markers (0: the main point, k:
// equilibrium k) and the plot's x axis (0: pressure, 1: temperature).
EMSCRIPTEN_KEEPALIVE const char* ormic_point_text(const char* program, int oldMethod,
                                                  const double* values, int equilibrium,
                                                  int axis) {
  using namespace ormic;
  const Assemblage* a = FindAssemblage(program);
  if (a == nullptr) return "";
  PlotData data;
  data.assemblage = a;
  data.oldMethod = oldMethod != 0;
  PlotSample s;
  s.pressure = values[0];
  s.deltaFmq = values[1];
  s.sigma = values[2];
  for (int k = 0; k < kMaxReactions; ++k) s.equilibriumDeltaFmq[static_cast<std::size_t>(k)] = values[3 + k];
  s.temperature = values[7];
  data.axis = axis == 1 ? PlotAxis::kTemperature : PlotAxis::kPressure;
  answer = PlotPointText(data, s, equilibrium);
  return answer.c_str();
}

// The last run summed up, as JSON: {"samples": the samples it computed,
// "withheld": how many of them have no results, "withheldNote": "6 of 6
// samples withheld: no spinel analysis in this sample or before it" (empty
// when none is), "headline": the first line of the warnings' box ("The run
// ended with a warning."), "warnings": [texts]}. The warnings are those the
// desktop's batch mode prints as "vantor: FILE: warning: TEXT": rows of a
// table that were not read, and a run in which no sample names a phase of
// the program ("no sample has a garnet (g) line, so none has results: is
// this a brenmar file?"). Its report is still the one the reading loop makes.
EMSCRIPTEN_KEEPALIVE const char* ormic_run_summary() {
  using namespace ormic;
  answer = "{\"samples\":" + std::to_string(withheldCount.samples()) +
           ",\"withheld\":" + std::to_string(withheldCount.withheld()) + ",\"withheldNote\":";
  AppendJsonString(answer, withheldCount.Note());
  answer += ",\"headline\":";
  AppendJsonString(answer, RunWarningsHeadline(runWarnings.texts().size()));
  answer += ",\"warnings\":";
  AppendJsonList(answer, runWarnings.texts(), [&](const std::string& w) { AppendJsonString(answer, w); });
  answer += '}';
  return answer.c_str();
}

// The report of the last run as the desktop names it (with the folder of the
// input path), set when the report is created (just before the header row
// goes to onTableRow); empty when the run created none.
EMSCRIPTEN_KEEPALIVE const char* ormic_report_path() { return ormic::reportFile.c_str(); }

// 1 while the samples of a run are computed, when an answer of true from
// onProgress stops the run before the next sample (it is then a failed run
// as on the desktop: the calculation state carries over, no session needs
// to be restored); 0 before (opening the file, reading a whole table, when
// no answer is asked for) and after a run.
EMSCRIPTEN_KEEPALIVE int ormic_can_cancel() { return ormic::cancellable ? 1 : 0; }

// The file the error concerns, without its folder; its line (0: none, a
// spreadsheet names its cell in the cause) and the cause; "FILE:LINE: CAUSE"
// is the desktop's message.
// Kind: 1 + the RunError kind (1 OpenInput, 2 ReadInput, 3 CreateReport,
// 4 WriteReport, 5 InvalidNumber, 6 NumberOutOfRange, 7 MissingEndMarker,
// 8 Cancelled, 9 UnreadableTable, 10 TableTooLarge, 11 TableContent), 0 for
// none. 9-11 are tables rejected before their run (no report was created).
EMSCRIPTEN_KEEPALIVE const char* ormic_error_cause() { return ormic::lastError.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* ormic_error_file() { return ormic::lastErrorPath.c_str(); }
EMSCRIPTEN_KEEPALIVE int ormic_error_line() { return ormic::lastErrorLine; }
EMSCRIPTEN_KEEPALIVE int ormic_error_kind() { return ormic::lastErrorKind; }

}  // extern "C"
