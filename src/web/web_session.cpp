// The calculation of the web page, compiled to WebAssembly and run in the
// page's worker. One instance of the module is one window session of each
// program: its calculation states live as long as the page, so stored
// analyses carry over from run to run as in the desktop window.
//
// The worker mounts the chosen file read-only, calls ormic_run, and receives
// the report in pieces, the results table row by row and the plot points
// through the functions imported below (web/src/worker.js defines them).
#include <emscripten.h>

#include <memory>
#include <string>

#include "input/run_error.h"
#include "input/sample_reader.h"
#include "oxybar/pipeline.h"
#include "report/plot_data.h"
#include "report/report_writer.h"
#include "report/results_csv.h"
#include "shell/run_command.h"

// clang-format off
EM_JS(void, ormic_report_piece, (const char* data, int size), {
  Module.onReportPiece(HEAPU8.slice(data, data + size));
});
EM_JS(void, ormic_table_row, (const char* data, int size), {
  Module.onTableRow(UTF8ToString(data, size));
});
EM_JS(void, ormic_plot_point, (const char* name, double pressure, double deltaFmq, double sigma,
                               double r1, double r2, double r3, double r4), {
  Module.onPlotPoint(UTF8ToString(name), pressure, deltaFmq, sigma, [r1, r2, r3, r4]);
});
EM_JS(int, ormic_progress, (int samples), {
  return Module.onProgress(samples) ? 1 : 0;
});
// clang-format on

namespace ormic {
namespace {

// Thrown from the observer when the page asks to stop.
struct RunCancelled {};

class WebObserver : public SampleObserver {
 public:
  explicit WebObserver(Program program) : program_(program) {}
  void OnRunStart(const std::string& /*reportPath*/) override {
    const std::string header = CsvHeader(program_);
    ormic_table_row(header.data(), static_cast<int>(header.size()));
  }
  void OnSampleResults(const CalcState& st) override {
    const std::string row = CsvRow(st);
    ormic_table_row(row.data(), static_cast<int>(row.size()));
    const PlotSample p = PlotSampleFrom(ExtractSampleResults(st));
    ormic_plot_point(p.name.c_str(), p.pressure, p.deltaFmq, p.sigma, p.equilibriumDeltaFmq[0],
                     p.equilibriumDeltaFmq[1], p.equilibriumDeltaFmq[2],
                     p.equilibriumDeltaFmq[3]);
    ++samples_;
    // The page is asked every 64 samples whether to go on.
    if ((samples_ & 63) == 0 && ormic_progress(samples_) != 0) throw RunCancelled{};
  }

 private:
  Program program_;
  int samples_ = 0;
};

void ReportPiece(void* /*context*/, const char* data, std::size_t size) {
  ormic_report_piece(data, static_cast<int>(size));
}

const ProgramInfo kPrograms[2] = {
    {Program::Vantor, "vantor", RunPipelineVantor},
    {Program::Brenmar, "brenmar", RunPipelineBrenmar},
};

// One calculation state per program, for the whole page session.
CalcState& State(int program) {
  static CalcState vantor(Program::Vantor);
  static CalcState brenmar(Program::Brenmar);
  return program == 0 ? vantor : brenmar;
}

std::string lastError;
std::string lastErrorPath;
int lastErrorLine = 0;
int lastErrorKind = 0;

}  // namespace
}  // namespace ormic

extern "C" {

// Runs one sample file: program 0 = vantor, 1 = brenmar. Returns 0 when the
// run ended well, 1 after an input or file error (ormic_error_* describe it;
// the report is as far as it was written), 2 when the page cancelled it.
EMSCRIPTEN_KEEPALIVE int ormic_run(int program, int oldMethod, const char* inputPath) {
  using namespace ormic;
  const ProgramInfo& info = kPrograms[program == 0 ? 0 : 1];
  CalcState& st = State(program);
  st.useOldMethod = oldMethod != 0;
  lastError.clear();
  lastErrorPath.clear();
  lastErrorLine = 0;
  lastErrorKind = 0;
  WebObserver observer(info.id);
  try {
    SampleReader in;
    in.Open(inputPath);
    ReportWriter out;
    out.CreateStreaming(DeriveReportPath(inputPath), ReportPiece, nullptr);
    RunOpenFiles(info, st, in, out, &observer);
    return 0;
  } catch (const RunError& e) {
    lastError = e.cause();
    lastErrorPath = std::string(FileNamePart(e.path()));
    lastErrorLine = e.line();
    lastErrorKind = static_cast<int>(e.kind()) + 1;
    return 1;
  } catch (const RunCancelled&) {
    return 2;
  }
}

EMSCRIPTEN_KEEPALIVE const char* ormic_error_cause() { return ormic::lastError.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* ormic_error_file() { return ormic::lastErrorPath.c_str(); }
EMSCRIPTEN_KEEPALIVE int ormic_error_line() { return ormic::lastErrorLine; }
// 1 + the RunError kind (OpenInput, ReadInput, CreateReport, WriteReport,
// InvalidNumber, NumberOutOfRange, MissingEndMarker), 0 for none.
EMSCRIPTEN_KEEPALIVE int ormic_error_kind() { return ormic::lastErrorKind; }

}  // extern "C"
