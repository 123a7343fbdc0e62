# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt window of both programs: Form1, its Run command and the start-up
# that opens it (RunWindow); the ΔFMQ chart of the Plot button and of the
# batch mode's --plot files (MakePlotRenderer).
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Charts Svg)

add_library(ormic_window STATIC
  src/shell/main_window.cpp
  src/shell/main_window.h
  src/shell/run_dialogs.cpp
  src/shell/run_dialogs.h
  src/shell/window_main.cpp
  src/shell/delta_fmq_chart.cpp
  src/shell/delta_fmq_chart.h
  src/shell/plot_window.cpp
  src/shell/plot_window.h
  src/shell/plot_file.cpp
  src/shell/report_view.cpp
  src/shell/report_view.h
  src/shell/results_page.cpp
  src/shell/results_page.h
)
set_target_properties(ormic_window PROPERTIES AUTOMOC ON)
target_link_libraries(ormic_window PUBLIC ormic_run ormic_assemblages Qt6::Widgets Qt6::Charts Qt6::Svg)
