// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Results tab: the results of the last run as a sortable table
// of the columns the core shows on screen (report/results_screen.h), and of
// a run with uncertainties those with P and T and the Monte-Carlo range
// under the results table's names, with the
// one-line summary of the run's warnings above it and the line that tells
// whether stored analyses of earlier runs are in use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include "report/results_screen.h"
#include "run/run_observer.h"

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace ormic {

// One row on screen: the text of every results column the screen shows (as
// the CSV file has it, for copying and the tests), its number (NaN for none
// or text), and whether f is within its limit.
struct ScreenRow {
  std::vector<std::string> fields;  // by results column; empty where not shown
  std::vector<double> numbers;      // by results column
  std::optional<bool> fitWithinLimit;
};

// The rows and the warning summary of a run, collected on the run's thread.
struct ScreenResults {
  const Assemblage* assemblage = nullptr;
  bool oldMethod = false;
  std::vector<ScreenColumn> columns;
  std::vector<ScreenRow> rows;  // the first kScreenRowLimit reported samples
  std::size_t reported = 0;     // reported samples, shown or not
  std::string warnings;         // WarningTally::Summary()
};

class ScreenResultsCollector final : public SampleObserver {
 public:
  ScreenResultsCollector(const Assemblage& a, bool oldMethod);
  void OnRunStart(const std::string& reportPath) override;
  void OnSampleResults(const CalcState& st) override;
  void OnRunEnd() override { results_.warnings = tally_.Summary(); }
  ScreenResults Take() { return std::move(results_); }

 private:
  // The columns of the run, once its first sample tells its options.
  void SetUpColumns(const CalcState& st);

  ScreenResults results_;
  std::vector<bool> shown_;  // by results column
  ResultOptions options_;
  bool columnsSet_ = false;
  WarningTally tally_;
};

class ScreenResultsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The text of the value's results column as the CSV file has it.
  static constexpr int kTableTextRole = Qt::UserRole;
  // What a column sorts by: the number, or the text.
  static constexpr int kSortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;
  void SetResults(ScreenResults results);
  const ScreenResults& results() const { return results_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  ScreenResults results_;
};

// The tab's page: the summary, the session line and the table.
class ResultsPage final : public QWidget {
  Q_OBJECT

 public:
  explicit ResultsPage(QWidget* parent = nullptr);
  void ShowResults(ScreenResults results);
  // The session's samples so far (0: none, the line is hidden).
  void ShowSession(std::int64_t samples);
  ScreenResultsModel* model() const { return model_; }
  QTableView* table() const { return table_; }

 private:
  QLabel* summary_ = nullptr;
  QLabel* session_ = nullptr;
  QTableView* table_ = nullptr;
  ScreenResultsModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
};

}  // namespace ormic
