// SPDX-License-Identifier: GPL-3.0-or-later
// The view of a report too large to load into the memo: it keeps only an
// index of the file (where every 64th line starts) and reads the lines it
// shows from the file as it is scrolled, so that a report of any size opens
// at once and in little memory. Same face, wrapping and vertical scrolling
// as the memo; read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QFile>
#include <QString>
#include <QStringList>

namespace ormic {

// Where the lines of a report file start. Built once, off the window's
// thread, for reports shown in ReportFileView.
struct ReportIndex {
  static constexpr std::int64_t kStride = 64;  // lines between two checkpoints

  std::int64_t lineCount = 0;  // a last line without LF counts as a line
  std::uint64_t fileBytes = 0;
  std::vector<std::uint64_t> checkpoints;  // start of lines 0, 64, 128, ...
};

// Reads the file once; nothing when it cannot be read (`error` says why).
std::optional<ReportIndex> IndexReportFile(const std::string& path, std::string* error);

class ReportFileView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ReportFileView(QWidget* parent = nullptr);

  // Shows the report at `path` from its first line.
  void ShowFile(const QString& path, ReportIndex index);
  // Drops the file and its index.
  void Clear();

  QString path() const { return file_.fileName(); }
  std::int64_t lineCount() const { return index_.lineCount; }
  // Line n (0-based) as shown, without its line end.
  QString Line(std::int64_t n);
  // The lines shown now, wholly or partly, from the top.
  QStringList VisibleLines();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Reads lines [first, first + count) into the cache when they are not
  // there already.
  void Load(std::int64_t first, std::int64_t count);
  // Height in pixels of line n wrapped to the viewport.
  int LineHeight(std::int64_t n);
  int WrapWidth() const;
  void UpdateScrollRange();

  QFile file_;
  ReportIndex index_;
  std::int64_t cacheFirst_ = 0;
  QStringList cache_;
};

}  // namespace ormic
