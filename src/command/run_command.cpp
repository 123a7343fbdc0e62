// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/run_command.h"

#include <sys/stat.h>

#include <utility>

#include "run/run_error.h"
#include "input/sample_reader.h"
#include "report/report_writer.h"
#include "report/run_warnings.h"

namespace ormic {

// Only '/' separates directories, so a path without one is all file name.
std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The dot search starts at the file name, so dots in directories are skipped, and erase stops at
// the string's end. Example: /data/xeno.txt.bak loses .txt and becomes /data/xeno.bak_o.txt; xeno
// with no dot becomes xeno_o.txt.
std::string DeriveReportPath(std::string_view inputPath) {
  const std::size_t nameStart = inputPath.size() - FileNamePart(inputPath).size();
  std::string report(inputPath);
  const std::size_t dot = report.find('.', nameStart);
  if (dot != std::string::npos) report.erase(dot, 4);
  report += "_o.txt";
  return report;
}

std::string DeriveTableReportPath(std::string_view tablePath) {
  const std::size_t nameStart = tablePath.size() - FileNamePart(tablePath).size();
  std::string report(tablePath);
  // rfind looks over the whole path, so a dot found before nameStart lies in a directory and is
  // kept: /data.v1/xeno becomes /data.v1/xeno_o.txt.
  const std::size_t dot = report.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) report.erase(dot);
  report += "_o.txt";
  return report;
}

std::string ReportPathFor(std::string_view inputPath) {
  return IsTableFile(inputPath) ? DeriveTableReportPath(inputPath) : DeriveReportPath(inputPath);
}

namespace {

// stat follows links, so two names of one file match by device and inode. A report that does not
// exist yet fails stat and so never counts as the same file.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string OpenRunInput(SampleReader& in, const std::string& inputPath,
                         const TableOptions& tableOptions, std::vector<std::string>* warnings) {
  if (IsTableFile(inputPath)) {
    std::vector<SampleFacts> facts;
    bool givesSigmas = false;
    in.OpenText(TableSampleText(inputPath, tableOptions, warnings, &facts, &givesSigmas),
                inputPath);
    // Facts and the sigma flag are set only after OpenText, since opening calls Close, which
    // clears them.
    in.SetFacts(std::move(facts));
    in.SetGivesSigmas(givesSigmas);
  } else {
    in.Open(inputPath);
  }
  return ReportPathFor(inputPath);
}

std::string RunSampleFile(CalcState& st, const std::string& inputPath, SampleObserver* observer,
                          const TableOptions& tableOptions,
                          std::span<const Assemblage* const> programs) {
  SampleReader in;
  std::vector<std::string> warnings;
  TableOptions options = tableOptions;
  // The table is read with the state's P-T-from-analyses setting, overriding the caller's value.
  options.ptFromAnalyses = st.pt.on;
  std::string reportPath = OpenRunInput(in, inputPath, options, &warnings);
  // The sample file (or table) itself is never written to, not even through a
  // link that carries the report's name.
  if (SameFile(inputPath, reportPath)) {
    throw RunError(RunError::Kind::CreateReport, reportPath, 0,
                   "cannot create report: it is the sample file itself");
  }
  // The report is created only after the same-file check has passed, so a clash never truncates
  // the input.
  ReportWriter out;
  out.Create(reportPath);
  RunOpenFiles(st, in, out, observer, warnings, programs);
  return reportPath;
}

void RunOpenFiles(CalcState& st, SampleReader& in, ReportWriter& out,
                  SampleObserver* observer, const std::vector<std::string>& inputWarnings,
                  std::span<const Assemblage* const> programs) {
  // This is taken from the reader before the pipeline starts. A sample file, whose reader was
  // never given the flag, sets it false.
  st.uncertainty.fromTable = in.GivesSigmas();
  if (observer != nullptr) {
    observer->OnRunStart(out.path());
    for (const std::string& w : inputWarnings) observer->OnRunWarning(w);
  }
  RunPipeline(st, in, out, observer);
  if (observer != nullptr) {
    // MissingPhaseWarning is only worked out when there is an observer to hear it.
    const PhaseWarning w = MissingPhaseWarning(st, programs);
    if (!w.text.empty()) observer->OnRunWarning(w.text);
    observer->OnRunEnd();
  }
}

}  // namespace ormic
