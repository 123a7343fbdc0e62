// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/results_page.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QSortFilterProxyModel>
#include <QStringDecoder>
#include <QTableView>
#include <QVBoxLayout>

#include "numeric/number_text.h"

namespace ormic {

namespace {

// NaN marks a field without a number; every row's numbers start as NaN.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The fields of a row, kept for the columns the screen shows.
struct RowFields {
  // A visitor for VisitResultRow. Each callback advances `at` by one, so `at` is the result
  // column's index in ResultColumns order, the same order shown_ was built in; only the marked
  // columns are filled.
  const std::vector<bool>& shown;
  ScreenRow& row;
  std::size_t at = 0;

  // A column beyond `shown` is skipped, not written out of range.
  bool Keep() { return at < shown.size() && shown[at]; }
  void Text(std::string_view text) {
    if (Keep()) row.fields[at] = std::string(text);
    ++at;
  }
  void Number(double v) {
    if (Keep()) {
      // Appends to the field, which is still empty because the row's fields were just resized.
      AppendShortest(row.fields[at], v);
      row.numbers[at] = v;
    }
    ++at;
  }
  void Bool(bool v) { Text(v ? "yes" : "no"); }
  // Text lists and missing values only advance, leaving an empty field and NaN, which is shown
  // blank.
  void TextList(std::span<const std::string>) { ++at; }
  void Missing() { ++at; }
};

// Bytes as read (a sample name need not be UTF-8): UTF-8, else Latin-1, as
// the report is shown.
QString Shown(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QByteArray raw = QByteArray::fromStdString(bytes);
  QString text = utf8.decode(raw);
  return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

QString Fixed(double v, int decimals) {
  // Fixed decimals need a finite value; NaN and infinities take their shortest text instead.
  if (!std::isfinite(v)) {
    std::string text;
    AppendShortest(text, v);
    return QString::fromStdString(text);
  }
  return QString::fromStdString(FixedText(v, decimals));
}

}  // namespace

ScreenResultsCollector::ScreenResultsCollector(const Assemblage& a, bool oldMethod) {
  results_.assemblage = &a;
  results_.oldMethod = oldMethod;
  results_.columns = ScreenColumns(a);
  // Columns without run options are a first guess; the first sample of each run replaces them in
  // SetUpColumns.
  shown_.assign(ResultColumns(a).size(), false);
  for (const ScreenColumn& c : results_.columns) {
    shown_[static_cast<std::size_t>(c.value)] = true;
    // A sigma column is captured even though it is not a screen column of its own, because data()
    // appends it to its value as "± s".
    if (c.sigma >= 0) shown_[static_cast<std::size_t>(c.sigma)] = true;
  }
}

void ScreenResultsCollector::OnRunStart(const std::string& /*reportPath*/) {
  results_.rows.clear();
  results_.reported = 0;
  results_.warnings.clear();
  tally_.Clear();
  // The result options come from the calculation state, so the columns are chosen again at the
  // first sample of each run.
  columnsSet_ = false;
}

void ScreenResultsCollector::SetUpColumns(const CalcState& st) {
  columnsSet_ = true;
  const Assemblage& a = *results_.assemblage;
  options_ = ResultOptionsFor(st);
  const std::vector<ResultColumn> all = ResultColumns(a, options_);
  shown_.assign(all.size(), false);
  results_.columns = ScreenColumns(a, options_);
  for (const ScreenColumn& c : results_.columns) {
    shown_[static_cast<std::size_t>(c.value)] = true;
    if (c.sigma >= 0) shown_[static_cast<std::size_t>(c.sigma)] = true;
  }
}

void ScreenResultsCollector::OnSampleResults(const CalcState& st) {
  if (!columnsSet_) SetUpColumns(st);
  const SampleResults r = ExtractSampleResults(st);
  results_.oldMethod = r.oldMethod;
  tally_.Add(r);
  // Every sample is counted and tallied, but only the first kScreenRowLimit get a row; ShowResults
  // compares the two counts for its note.
  ++results_.reported;
  if (results_.rows.size() >= kScreenRowLimit) return;
  ScreenRow& row = results_.rows.emplace_back();
  // Fields and numbers are indexed by result column, not by screen column; screen columns reach
  // them through value and sigma.
  row.fields.resize(shown_.size());
  row.numbers.assign(shown_.size(), kNone);
  RowFields fields{shown_, row};
  VisitResultRow(r, fields, options_);
  // No value here means the fit has no verdict, so its cell gets neither a limit suffix nor a
  // tooltip.
  row.fitWithinLimit = FitWithinLimit(r);
}

void ScreenResultsModel::SetResults(ScreenResults results) {
  // A full reset, because the set of columns can change with each run.
  beginResetModel();
  results_ = std::move(results);
  endResetModel();
}

int ScreenResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(results_.rows.size());
}

int ScreenResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(results_.columns.size());
}

QVariant ScreenResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const ScreenRow& row = results_.rows[static_cast<std::size_t>(index.row())];
  const ScreenColumn& c = results_.columns[static_cast<std::size_t>(index.column())];
  const auto value = static_cast<std::size_t>(c.value);
  const std::string& field = row.fields[value];
  const double number = row.numbers[value];
  // Only an explicit false marks the cell; no verdict does not.
  const bool above = c.fit && row.fitWithinLimit == false;
  switch (role) {
    case Qt::DisplayRole: {
      if (field.empty()) return QString();
      if (c.decimals < 0) return Shown(field);
      // Value 1.23456 with 2 decimals and sigma 0.049 shows "1.23 ± 0.05", then " ≤ " or " > " and
      // the method's limit text for a fit column.
      QString text = Fixed(number, c.decimals);
      if (c.sigma >= 0 && !row.fields[static_cast<std::size_t>(c.sigma)].empty()) {
        text += QStringLiteral(" ± ") + Fixed(row.numbers[static_cast<std::size_t>(c.sigma)], c.decimals);
      }
      if (c.fit && row.fitWithinLimit.has_value()) {
        const std::string_view limit = results_.assemblage->MethodOf(results_.oldMethod).fitLimitText;
        text += (*row.fitWithinLimit ? QStringLiteral(" ≤ ") : QStringLiteral(" > ")) +
                QString::fromUtf8(limit.data(), static_cast<qsizetype>(limit.size()));
      }
      return text;
    }
    case Qt::ToolTipRole:
      if (c.fit && row.fitWithinLimit.has_value()) {
        return *row.fitWithinLimit ? QStringLiteral("f is within the limit of the method")
                                   : QStringLiteral("f is above the limit of the method: the equilibria disagree "
                                                    "more than their uncertainties allow");
      }
      return {};
    case Qt::ForegroundRole:
      // Dark red, with bold below, for a fit above the limit.
      if (above) return QBrush(QColor(0xb0, 0x00, 0x00));
      return {};
    case Qt::FontRole:
      if (above) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      // Right-aligned when the column has decimals or the field holds a number; text fields go
      // left.
      return QVariant::fromValue(c.decimals >= 0 || !std::isnan(number) ? Qt::AlignRight | Qt::AlignVCenter
                                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    case kTableTextRole:
      // The stored text, not reformatted to the column's decimals.
      return Shown(field);
    case kSortRole:
      // Numbers in order, the empty ones last; text by its characters.
      if (c.decimals >= 0 || !std::isnan(number)) {
        // An empty number sorts as +infinity, after every finite value in ascending order.
        return std::isnan(number) ? std::numeric_limits<double>::infinity() : number;
      }
      return Shown(field);
    default:
      return {};
  }
}

QVariant ScreenResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  // Horizontal headings come from the screen columns; other sections give nothing.
  if (section < 0 || section >= columnCount()) return {};
  return QString::fromStdString(results_.columns[static_cast<std::size_t>(section)].heading);
}

ResultsPage::ResultsPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  summary_ = new QLabel(tr("No results yet: run a sample file or a table of analyses."), this);
  summary_->setObjectName(QStringLiteral("ResultsSummary"));
  summary_->setWordWrap(true);
  summary_->setTextFormat(Qt::PlainText);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  session_ = new QLabel(this);
  session_->setObjectName(QStringLiteral("SessionLine"));
  session_->setWordWrap(true);
  session_->setTextFormat(Qt::PlainText);
  session_->hide();
  model_ = new ScreenResultsModel(this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(ScreenResultsModel::kSortRole);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("ResultsTable"));
  table_->setModel(sorted_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // the order of the file until a heading is clicked
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The row height is the font height plus 6 pixels.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  layout->addWidget(summary_);
  layout->addWidget(session_);
  layout->addWidget(table_, 1);
}

void ResultsPage::ShowResults(ScreenResults results) {
  QString line;
  if (results.reported == 0) {
    line = tr("No sample of the last run has results.");
  } else {
    line = results.warnings.empty() ? tr("No warnings.") : QString::fromUtf8(results.warnings);
    if (results.reported > results.rows.size()) {
      line += tr(" The first %1 of %2 samples are shown.")
                  .arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(results.rows.size())),
                       QLocale(QLocale::English).toString(static_cast<qlonglong>(results.reported)));
    }
  }
  summary_->setText(line);
  // Unsorted before the new rows come in, so they appear in file order.
  table_->sortByColumn(-1, Qt::AscendingOrder);
  model_->SetResults(std::move(results));
  // After the model is replaced, so that the widths fit the new contents.
  table_->resizeColumnsToContents();
}

void ResultsPage::ShowSession(std::int64_t samples) {
  const std::string note = SessionNote(samples);
  session_->setText(QString::fromUtf8(note) + tr(" Session > Reset stored analyses (Ctrl+N) forgets them."));
  // The line is hidden when SessionNote gives no text.
  session_->setVisible(!note.empty());
}

}  // namespace ormic
