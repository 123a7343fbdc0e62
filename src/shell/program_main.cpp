#include "shell/program_main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/run_error.h"
#include "report/results_csv.h"

#ifndef ORMIC_VERSION
#define ORMIC_VERSION "0"
#endif

namespace ormic {

namespace {

void PrintUsage(const ProgramInfo& program, std::FILE* to) {
  const char* name = program.name.data();
  std::fprintf(to,
               "Usage: %s                      open the window\n"
               "       %s --batch [--old-method] [--csv] FILE...\n"
               "\n"
               "Computes log fO2 for every sample of each FILE and writes its report\n"
               "beside it (xeno.txt -> xeno_o.txt), as the window's Run command does.\n"
               "The files run in the given order in one calculation state.\n"
               "\n"
               "  --batch        run the files without a window; prints each report's path\n"
               "  --old-method   use the %s method instead of Castrell, Quillan & Pennow 2016\n"
               "  --csv          also write a results table beside each report (xeno_o.csv)\n"
               "  --help         show this text\n"
               "  --version      show the version\n"
               "\n"
               "Exit status: 0 when every run succeeded, 1 when a run failed, 2 for a\n"
               "usage error.\n",
               name, name,
               program.id == Program::Vantor ? "Gudmundsson & Wood 1995"
                                             : "Bryndzia & Wood 1990");
}

int UsageError(const ProgramInfo& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program.name.data(), message.c_str());
  std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name.data());
  return kExitUsage;
}

}  // namespace

int RunBatch(const ProgramInfo& program, const BatchOptions& options,
             const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
  CalcState st(program.id);
  st.useOldMethod = options.oldMethod;
  int status = kExitOk;
  for (const std::string& file : files) {
    try {
      CsvResults csv(program.id);
      const std::string report =
          RunSampleFile(program, st, file, options.csv ? &csv : nullptr);
      std::fprintf(out, "%s\n", report.c_str());
      std::fflush(out);
    } catch (const RunError& e) {
      std::fprintf(err, "%s: %s\n", program.name.data(), DescribeRunError(e).c_str());
      status = kExitRunFailed;
    }
  }
  return status;
}

int ProgramMain(const ProgramInfo& program, int argc, char** argv) {
  if (argc <= 1) return RunWindow(program, argc, argv);

  bool batch = false;
  BatchOptions options;
  std::vector<std::string> files;
  bool onlyFiles = false;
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
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      if (!batch) return RunWindow(program, argc, argv);  // options of the toolkit
      return UsageError(program, "unknown option '" + arg + "'");
    } else {
      files.push_back(arg);
    }
  }
  if (!batch) return UsageError(program, "sample files are run with --batch");
  if (files.empty()) return UsageError(program, "--batch needs at least one sample file");
  return RunBatch(program, options, files, stdout, stderr);
}

}  // namespace ormic
