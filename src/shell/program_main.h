// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of a program: the window without arguments, the batch mode with
// --batch.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/plot_data.h"
#include "command/run_command.h"

namespace ormic {

// Exit statuses of the batch mode.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitUsage = 2;

int ProgramMain(const Assemblage& program, int argc, char** argv);

// Draws the ΔFMQ chart of a run into an image file, PNG or SVG by the file's
// ending, without a display.
class PlotRenderer {
 public:
  virtual ~PlotRenderer() = default;
  // Empty on success, else the cause (e.g. "Permission denied").
  virtual std::string Write(const PlotData& data, const std::string& path) = 0;
};

// Runs the files one after the other in one calculation state, as the window
// would; prints each report's path on `out` and each failure on `err`.
struct BatchOptions {
  bool oldMethod = false;
  bool csv = false;  // a results table beside each report
  bool quiet = false;  // no progress line, even on a terminal
  // The chart of each run goes to PlotFilePath(plotPath, ...), drawn by
  // `plotter` (which must be set when plotPath is).
  std::string plotPath;
  PlotRenderer* plotter = nullptr;
  TableOptions table;  // --sheet: the sheet of each spreadsheet
  PtSettings pt;       // --pt, --pressure: P and T from the analyses
  // --sigma-t, --sigma-p, --monte-carlo, --seed, --threads
  UncertaintySettings uncertainty;
};
int RunBatch(const Assemblage& program, const BatchOptions& options,
             const std::vector<std::string>& files, std::FILE* out, std::FILE* err);

// Whether a --plot file name has an ending the renderer knows (.png, .svg).
bool IsPlotFileName(std::string_view path);

// Where the chart of the run that wrote `reportPath` goes: `plotPath` itself
// when the batch has one sample file; with several, the report's name
// without its extension is inserted before the plot's extension
// (chart.png + /data/xeno_o.txt -> chart_xeno_o.png).
std::string PlotFilePath(std::string_view plotPath, std::string_view reportPath,
                         bool severalFiles);

// The image-file renderer of the window's library; null from the stand-in
// of a build without a window.
std::unique_ptr<PlotRenderer> MakePlotRenderer(const Assemblage& program);

// Opens the window and runs the event loop; provided by the window's library,
// or by a stand-in that explains how to run a build without a window.
int RunWindow(const Assemblage& program, int argc, char** argv);

}  // namespace ormic
