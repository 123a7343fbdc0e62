// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_main.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assemblages/assemblages.h"
#include "numeric/number_text.h"
#include "oxybar/pt.h"
#include "oxybar/uncertainty.h"
#include "run/run_error.h"
#include "report/results_csv.h"
#include "shell/batch_progress.h"

#ifndef ORMIC_VERSION
// The text that --version prints when the build does not define a version.
#define ORMIC_VERSION "0"
#endif

namespace ormic {

namespace {

void PrintUsage(const Assemblage& program, std::FILE* to) {
  const char* name = program.name.data();
  std::fprintf(to,
               "Usage: %s                      open the window\n"
               "       %s --batch [--old-method] [--csv] [--plot PLOT] [--sheet NAME]\n"
               "                 [--pt [PAIRING]] [--pressure KBAR] [--sigma-pt] [--sigma-t K]\n"
               "                 [--sigma-p KBAR] [--monte-carlo N [--seed S] [--threads N]] FILE...\n"
               "\n"
               "Computes log fO2 for every sample of each FILE and writes its report\n"
               "beside it (xeno.txt -> xeno_o.txt), as the window's Run command does.\n"
               "The files run in the given order in one calculation state.\n"
               "A FILE is a sample file or a table of analyses, one row per mineral:\n"
               "a spreadsheet (.xlsx, .ods) or a CSV file (.csv, .tsv; comma, semicolon\n"
               "or TAB). A table's report drops its extension (xeno.xlsx -> xeno_o.txt).\n"
               "\n"
               "  --batch        run the files without a window; prints each report's path\n"
               "  --old-method   use the %s method instead of Castrell, Quillan & Pennow 2016\n"
               "  --csv          also write a results table beside each report (xeno_o.csv)\n"
               "  --plot PLOT    also draw the chart of delta FMQ against pressure of each run\n"
               "                 into PLOT, a .png or .svg file; with several FILEs the\n"
               "                 report's name goes into each plot's name\n"
               "                 (--plot chart.png: chart_xeno_o.png)\n"
               "  --sheet NAME   read the sheet NAME of each spreadsheet; without it, the\n"
               "                 first sheet with a header row (Sample, Phase, SiO2, ...)\n"
               "  --pt [PAIRING] take P and T from the analyses (T only for spinel\n"
               "                 peridotite); PAIRING as THERMOMETER:BAROMETER or a\n"
               "                 thermometer alone, see below; --pt list shows the choices\n"
               "  --pressure KBAR with --pt, the pressure of a table without a P column\n"
               "                 (spinel peridotite; 15 kbar without it)\n"
               "  --sigma-pt     give every result its uncertainty with those of P and T\n"
               "                 (R1_sigma_pt, ..., mean_sigma_pt, mean_dFMQ_sigma_pt):\n"
               "                 with --pt from the thermobarometers, else from a table's\n"
               "                 sigma T and sigma P columns and the two options below\n"
               "  --sigma-t K    the 1 sigma of T, in K or deg C, of every sample without\n"
               "                 its own; with --pt, where a thermometer publishes none\n"
               "  --sigma-p KBAR the same for P, in kbar (implies --sigma-pt, as do the\n"
               "                 table's columns and --monte-carlo)\n"
               "  --monte-carlo N  check the first-order uncertainties with N draws per\n"
               "                 sample (1 to %d): analyses, H constants, T and P perturbed\n"
               "  --seed S       the draws' seed (default 1): the same seed gives the same\n"
               "                 numbers here and in the page, with any number of threads\n"
               "  --threads N    threads for the draws (default: every core)\n"
               "  --quiet        show no progress line (it is shown only on a terminal,\n"
               "                 for runs that last more than a second)\n"
               "  --help         show this text\n"
               "  --version      show the version\n"
               "\n"
               "Exit status: 0 when every run succeeded, 1 when a run failed, 2 for a\n"
               "usage error.\n",
               name, name, program.MethodOf(true).name.data(), UncertaintySettings::kMaxDraws);
  // Programs with no P and T host get no --pt section in the usage text.
  if (program.ptHost != PtHost::kNone) {
    std::fprintf(to, "\nP and T from the analyses (--pt):\n%s\n%s\n",
                 PtChoicesText(program).c_str(), PtAdviceText(program).c_str());
  }
}

// Whether the argument after --pt is its pairing rather than a file: a
// calibration key has no '.' or '/', and a file of that name would be run.
bool IsPairingArgument(const std::string& arg) {
  // An argument starting with '-' is the next option, and one with '.' or '/' is taken for a path;
  // otherwise it is a pairing only when no file of that name exists. With "--pt ab xeno.txt", "ab"
  // is the pairing unless a file "ab" exists, in which case "ab" is run as a file and --pt gets an
  // empty pairing.
  if (arg.empty() || arg[0] == '-' || arg.find_first_of("./") != std::string::npos) return false;
  struct stat info {};
  return ::stat(arg.c_str(), &info) != 0;
}

// The uncertainty option an argument gives ("--sigma-t" for "--sigma-t" and
// "--sigma-t=50"), or null.
const char* UncertaintyOption(const std::string& arg) {
  // The name must be followed by the end or '=': "--seed=3" gives "--seed", while "--sigma-tx"
  // matches nothing and falls through to the unknown-option branch.
  for (const char* name : {"--sigma-t", "--sigma-p", "--monte-carlo", "--seed", "--threads"}) {
    const std::size_t n = std::strlen(name);
    if (arg.compare(0, n, name) == 0 && (arg.size() == n || arg[n] == '=')) return name;
  }
  return nullptr;
}

int UsageError(const Assemblage& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.name.data(), message.c_str());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name.data());
  return kExitUsage;
}

// Only the last path component is searched, so a dot in a directory name is ignored: "dir.v2/xeno"
// gives an empty extension, "a.tar.png" gives ".png", dot included.
std::string_view FileExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

// The name must be longer than its extension, so ".png" alone is rejected; the case is ignored, so
// "Chart.PNG" is accepted.
bool IsPlotFileName(std::string_view path) {
  std::string ext(FileExtension(path));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return FileNamePart(path).size() > ext.size() && (ext == ".png" || ext == ".svg");
}

// With several files, the stem of the report's name goes before the plot's extension, so that no
// plot overwrites another: "out/chart.png" with report "xeno_o.txt" gives "out/chart_xeno_o.png".
// A report name without a dot gives its whole name as the stem.
std::string PlotFilePath(std::string_view plotPath, std::string_view reportPath,
                         bool severalFiles) {
  if (!severalFiles) return std::string(plotPath);
  std::string_view stem = FileNamePart(reportPath);
  stem = stem.substr(0, stem.rfind('.'));
  const std::size_t extStart = plotPath.size() - FileExtension(plotPath).size();
  std::string path(plotPath.substr(0, extStart));
  path += '_';
  path += stem;
  path += plotPath.substr(extStart);
  return path;
}

int RunBatch(const Assemblage& program, const BatchOptions& options,
             const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
  // One state for all files, so the analyses stored by one file's run are still there for the
  // next, as for repeated runs in the window.
  CalcState st(program);
  st.useOldMethod = options.oldMethod;
  st.pt = options.pt;
  st.uncertainty = options.uncertainty;
  int status = kExitOk;
  // A plot path without a renderer draws nothing.
  const bool plot = !options.plotPath.empty() && options.plotter != nullptr;
  for (const std::string& file : files) {
    // Printed once the run has ended, well or not.
    RunWarnings warnings;
    const auto printWarnings = [&] {
      for (const std::string& w : warnings.texts()) {
        std::fprintf(err, "%s: %s: warning: %s\n", program.name.data(), file.c_str(), w.c_str());
      }
    };
    try {
      // Fresh collectors for each file, so a results table and a plot hold only that file's
      // samples.
      CsvResults csv(st);
      PlotCollector plotData(program, st.useOldMethod);
      // Erased before any message about this run is printed.
      BatchProgress progress(program.name, err, !options.quiet && IsTerminal(err));
      ObserverList observers;
      observers.Add(&progress);
      observers.Add(&warnings);
      if (options.csv) observers.Add(&csv);
      if (plot) observers.Add(&plotData);
      // Returns the report's path; a failed run throws RunError, which ends this file only.
      const std::string report =
          RunSampleFile(st, file, observers.Get(), options.table, Assemblages());
      printWarnings();
      if (plot) {
        // A plot that cannot be written fails the run like a report would.
        const std::string plotFile =
            PlotFilePath(options.plotPath, report, files.size() > 1);
        const std::string cause = options.plotter->Write(plotData.data(), plotFile);
        // A plot that cannot be written sets exit status 1 and keeps this report's path off the
        // standard output, so that output lists only runs whose plot was written as well.
        if (!cause.empty()) {
          std::fprintf(err, "%s: %s: cannot write plot: %s\n", program.name.data(),
                       plotFile.c_str(), cause.c_str());
          status = kExitRunFailed;
          continue;
        }
      }
      std::fprintf(out, "%s\n", report.c_str());
      // Flushed at once, so a program reading the pipe sees each path as soon as its run ends.
      std::fflush(out);
    } catch (const RunError& e) {
      printWarnings();
      std::fprintf(err, "%s: %s\n", program.name.data(), DescribeRunError(e).c_str());
      status = kExitRunFailed;
    }
  }
  return status;
}

int ProgramMain(const Assemblage& program, int argc, char** argv) {
  // No arguments at all open the window.
  if (argc <= 1) return RunWindow(program, argc, argv);

  bool batch = false;
  BatchOptions options;
  std::vector<std::string> files;
  // After "--" every argument is a file, even one that starts with '-'.
  bool onlyFiles = false;
  bool seedGiven = false;
  // Options and files may come in any order; --help, --version and --pt list end the program at
  // once, with status 0, wherever they stand.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyFiles) {
      files.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(program, stdout);
      return kExitOk;
    } else if (arg == "--version") {
      std::printf("%s %s\n", program.name.data(), ORMIC_VERSION);
      return kExitOk;
    } else if (arg == "--batch") {
      batch = true;
    } else if (arg == "--old-method") {
      options.oldMethod = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--plot" || arg.rfind("--plot=", 0) == 0) {
      if (arg == "--plot") {
        if (i + 1 >= argc) return UsageError(program, "--plot needs a file name");
        options.plotPath = argv[++i];
      } else {
        options.plotPath = arg.substr(std::strlen("--plot="));
      }
      if (!IsPlotFileName(options.plotPath)) {
        return UsageError(program, "--plot needs a file name ending in .png or .svg, not '" +
                                       options.plotPath + "'");
      }
    } else if (arg == "--pt" || arg.rfind("--pt=", 0) == 0) {
      // A bare "--pt" takes the next argument only when it looks like a pairing; otherwise the
      // empty pairing goes through CheckPtPairing like any other.
      std::string pairing;
      if (arg != "--pt") {
        pairing = arg.substr(std::strlen("--pt="));
      } else if (i + 1 < argc && IsPairingArgument(argv[i + 1])) {
        pairing = argv[++i];
      }
      if (pairing == "list") {
        std::fputs(PtChoicesText(program).c_str(), stdout);
        return kExitOk;
      }
      std::string error;
      if (!CheckPtPairing(program, pairing, &error)) return UsageError(program, "--pt: " + error);
      options.pt.on = true;
      options.pt.pairing = pairing;
    } else if (arg == "--pressure" || arg.rfind("--pressure=", 0) == 0) {
      std::string value;
      if (arg == "--pressure") {
        if (i + 1 >= argc) return UsageError(program, "--pressure needs a pressure in kbar");
        value = argv[++i];
      } else {
        value = arg.substr(std::strlen("--pressure="));
      }
      double kbar = 0;
      // Rejects text that is not a number, infinities, NaN, zero and negative values:
      // "--pressure=0" is a usage error.
      if (!ParseDouble(value.data(), value.data() + value.size(), kbar) || !std::isfinite(kbar) ||
          kbar <= 0) {
        return UsageError(program, "--pressure needs a pressure in kbar above 0, not '" + value + "'");
      }
      // The checks after the loop take a NaN pressure as not given.
      options.pt.pressure = kbar;
    } else if (arg == "--sigma-pt") {
      options.uncertainty.withPt = true;
    } else if (const char* option = UncertaintyOption(arg)) {
      std::string value;
      const std::string name(option);
      if (arg == name) {
        if (i + 1 >= argc) return UsageError(program, name + " needs a value");
        value = argv[++i];
      } else {
        // Skips the name and its '=': "--sigma-t=50" gives "50".
        value = arg.substr(name.size() + 1);
      }
      std::string error;
      UncertaintySettings& u = options.uncertainty;
      bool ok = true;
      if (name == "--sigma-t") {
        ok = ParseSigma(value, u.sigmaT, &error);
      } else if (name == "--sigma-p") {
        ok = ParseSigma(value, u.sigmaP, &error);
      } else if (name == "--monte-carlo") {
        ok = ParseDraws(value, u.monteCarlo, &error);
      } else if (name == "--seed") {
        ok = ParseSeed(value, u.seed, &error);
        seedGiven = true;
      } else {
        int threads = 0;
        // A failure of ParseDraws or a count above 1024 gets this one message, so the two checks
        // read the same to the user.
        ok = ParseDraws(value, threads, nullptr) && threads <= 1024;
        if (!ok) error = "the number of threads must be a whole number from 1 to 1024, not '" + value + "'";
        u.threads = threads;
      }
      if (!ok) return UsageError(program, name + ": " + error);
    } else if (arg == "--sheet" || arg.rfind("--sheet=", 0) == 0) {
      if (arg == "--sheet") {
        if (i + 1 >= argc) return UsageError(program, "--sheet needs a sheet name");
        options.table.sheet = argv[++i];
      } else {
        options.table.sheet = arg.substr(std::strlen("--sheet="));
      }
      // "--sheet=" with nothing after the '=' is rejected like a missing name.
      if (options.table.sheet.empty()) return UsageError(program, "--sheet needs a sheet name");
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Before --batch has been seen, an unknown option hands the whole command line to the
      // window, so the toolkit's own options reach it; after --batch it is a usage error. A lone
      // "-" is taken for a file.
      if (!batch) return RunWindow(program, argc, argv);  // options of the toolkit
      return UsageError(program, "unknown option '" + arg + "'");
    } else {
      files.push_back(arg);
    }
  }
  // These checks run after the loop, so the options may come in any order: "--seed 3 --monte-carlo
  // 100" is accepted.
  if ((seedGiven || options.uncertainty.threads > 0) && options.uncertainty.monteCarlo == 0) {
    return UsageError(program, std::string(seedGiven ? "--seed" : "--threads") +
                                   " goes with --monte-carlo");
  }
  if (!std::isnan(options.pt.pressure)) {
    if (!options.pt.on) return UsageError(program, "--pressure goes with --pt");
    // --pressure is accepted only with --pt and only where spinel is the host.
    if (program.ptHost != PtHost::kSpinel) {
      return UsageError(program, "--pressure is for spinel peridotite: " +
                                     std::string(program.name) + " takes P from the analyses too");
    }
  }
  // Files or batch options without --batch are an error, not a window.
  if (!batch) return UsageError(program, "sample files are run with --batch");
  if (files.empty()) return UsageError(program, "--batch needs at least one sample file");
  // The renderer is made only when a plot is asked for; a null one means this build cannot draw,
  // which is reported before any file runs.
  std::unique_ptr<PlotRenderer> plotter;
  if (!options.plotPath.empty()) {
    plotter = MakePlotRenderer(program);
    if (plotter == nullptr) {
      return UsageError(program, "--plot is not available: this build has no window library "
                                 "to draw charts with");
    }
    options.plotter = plotter.get();
  }
  return RunBatch(program, options, files, stdout, stderr);
}

}  // namespace ormic
