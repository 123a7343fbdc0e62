// Start-up of a program: the window without arguments, the batch mode with
// --batch.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "shell/run_command.h"

namespace ormic {

// Exit statuses of the batch mode.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitUsage = 2;

int ProgramMain(const ProgramInfo& program, int argc, char** argv);

// Runs the files one after the other in one calculation state, as the window
// would; prints each report's path on `out` and each failure on `err`.
struct BatchOptions {
  bool oldMethod = false;
  bool csv = false;  // a results table beside each report
};
int RunBatch(const ProgramInfo& program, const BatchOptions& options,
             const std::vector<std::string>& files, std::FILE* out, std::FILE* err);

// Opens the window and runs the event loop; provided by the window's library,
// or by a stand-in that explains how to run a build without a window.
int RunWindow(const ProgramInfo& program, int argc, char** argv);

}  // namespace ormic
