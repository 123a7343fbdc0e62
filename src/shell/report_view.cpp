// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/report_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextLayout>
#include <QTextOption>

namespace ormic {

namespace {

// Each read fills at most this many bytes; line ends are counted across chunk boundaries because
// only LF positions and the running byte offset are kept between reads.
constexpr std::size_t kReadChunk = 1 << 20;
// Subtracted on both sides for the wrap width, and used as the x and the first y where lines are
// drawn.
constexpr int kMargin = 4;  // as the memo's document margin

// Sample names are copied into the report byte for byte; a line that is not
// UTF-8 is shown as Latin-1, as the memo shows a whole file.
QString LineText(const char* bytes, qsizetype size) {
  // A fresh decoder per line, so an invalid sequence in one line cannot affect the next; on any
  // error the whole line, not just the bad bytes, falls back to Latin-1.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(QByteArrayView(bytes, size));
  if (utf8.hasError()) text = QString::fromLatin1(bytes, size);
  return text;
}

QTextOption WrapOption() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

// One pass with plain read() calls. For example, "a\nb" has one LF and no final LF, so it gives
// lineCount 2; "a\nb\n" also gives 2; an empty file gives 0 with the single checkpoint 0.
std::optional<ReportIndex> IndexReportFile(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return std::nullopt;
  }
  ReportIndex index;
  index.checkpoints.push_back(0);
  std::vector<char> buf(kReadChunk);
  std::uint64_t offset = 0;
  std::int64_t lines = 0;  // line ends seen
  bool lastWasLf = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    // A read interrupted by a signal is retried rather than treated as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error != nullptr) *error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      ++lines;
      if (lines % ReportIndex::kStride == 0) {
        index.checkpoints.push_back(offset + static_cast<std::uint64_t>(lf + 1 - buf.data()));
      }
      p = lf + 1;
    }
    // n is at least 1 here because n == 0 has already left the loop; only the last chunk's final
    // byte decides whether a trailing line without LF exists.
    lastWasLf = buf[n - 1] == '\n';
    offset += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  index.fileBytes = offset;
  index.lineCount = lines + (lastWasLf ? 0 : 1);
  // Checkpoint k starts line k * kStride; one at the very end starts none.
  while (index.checkpoints.size() > 1 &&
         static_cast<std::int64_t>(index.checkpoints.size() - 1) * ReportIndex::kStride >=
             index.lineCount) {
    // With 64 lines ending in LF, the offset pushed after the 64th LF is the end of the file: size
    // 2, 1 * 64 >= 64, so it is dropped. Each remaining checkpoint k therefore starts an existing
    // line, which Load relies on.
    index.checkpoints.pop_back();
  }
  return index;
}

ReportFileView::ReportFileView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // The scroll bar counts report lines, not pixels: one step is one line, and its value is the top
  // line drawn.
  verticalScrollBar()->setSingleStep(1);
}

void ReportFileView::ShowFile(const QString& path, ReportIndex index) {
  // The old file, index and cache go first, so no cached line of the previous report survives.
  Clear();
  file_.setFileName(path);
  file_.open(QIODevice::ReadOnly);  // a failure shows an empty view
  index_ = std::move(index);
  UpdateScrollRange();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void ReportFileView::Clear() {
  file_.close();
  index_ = ReportIndex{};
  cache_.clear();
  cacheFirst_ = 0;
  verticalScrollBar()->setRange(0, 0);
  viewport()->update();
}

void ReportFileView::Load(std::int64_t first, std::int64_t count) {
  count = std::min(count, index_.lineCount - first);
  if (first < 0 || count <= 0) return;
  // Already cached: lines [cacheFirst_, cacheFirst_ + cache_.size()) are held.
  if (first >= cacheFirst_ && first + count <= cacheFirst_ + cache_.size()) return;

  // Read from the checkpoint before `first` a few pages more than asked, so
  // that scrolling on needs no new read for a while.
  const std::int64_t from = first / ReportIndex::kStride;
  const std::int64_t lineFrom = from * ReportIndex::kStride;
  const std::int64_t want = (first - lineFrom) + count + 256;
  cache_.clear();
  cacheFirst_ = lineFrom;
  // The cache is already empty and starts at lineFrom, so a failed open or seek makes each later
  // Line() miss and return an empty string.
  if (!file_.isOpen() || !file_.seek(static_cast<qint64>(index_.checkpoints[from]))) return;
  QByteArray pending;
  // The file is read in 64 KiB chunks; `pending` carries the part of a line cut off at a chunk's
  // end into the next chunk.
  while (cache_.size() < want) {
    const QByteArray chunk = file_.read(1 << 16);
    if (chunk.isEmpty()) {
      // The bytes after the last LF at the end of the file form the last line, as IndexReportFile
      // counted it.
      if (!pending.isEmpty()) cache_ << LineText(pending.constData(), pending.size());
      break;
    }
    pending += chunk;
    qsizetype start = 0;
    for (;;) {
      const qsizetype lf = pending.indexOf('\n', start);
      if (lf < 0) break;
      cache_ << LineText(pending.constData() + start, lf - start);
      start = lf + 1;
      if (cache_.size() >= want) break;
    }
    // Only the complete lines are dropped; an unfinished line waits for the next chunk.
    pending.remove(0, start);
  }
}

QString ReportFileView::Line(std::int64_t n) {
  // Out-of-range lines and lines that could not be read both come back empty.
  if (n < 0 || n >= index_.lineCount) return {};
  Load(n, 1);
  const std::int64_t i = n - cacheFirst_;
  return i >= 0 && i < cache_.size() ? cache_[i] : QString();
}

// At least 1, so a viewport narrower than the margins still gives the layout a positive width.
int ReportFileView::WrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int ReportFileView::LineHeight(std::int64_t n) {
  const QString text = Line(n);
  const QFontMetrics metrics(font());
  // A line that fits needs no layout; a longer one is wrapped with the same option and width as
  // paintEvent, so the heights match what is drawn.
  if (metrics.horizontalAdvance(text) <= WrapWidth()) return metrics.lineSpacing();
  QTextLayout layout(text, font());
  layout.setTextOption(WrapOption());
  layout.beginLayout();
  int rows = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(WrapWidth());
    ++rows;
  }
  layout.endLayout();
  // An empty line yields no layout rows but still takes one row.
  return std::max(1, rows) * metrics.lineSpacing();
}

void ReportFileView::UpdateScrollRange() {
  // The last page is the one that shows the last line at the bottom.
  const int height = viewport()->height() - 2 * kMargin;
  std::int64_t top = index_.lineCount;
  int used = 0;
  while (top > 0) {
    const int h = LineHeight(top - 1);
    if (used + h > height && used > 0) break;
    used += h;
    --top;
  }
  const int lineSpacing = std::max(1, QFontMetrics(font()).lineSpacing());
  QScrollBar* bar = verticalScrollBar();
  // QScrollBar takes an int, so the line count is capped.
  bar->setRange(0, static_cast<int>(std::min<std::int64_t>(top, INT32_MAX)));
  // A page step in unwrapped lines: a 392-pixel page at spacing 16 steps 24 lines.
  bar->setPageStep(std::max(1, height / lineSpacing));
}

QStringList ReportFileView::VisibleLines() {
  QStringList lines;
  // Walks from the top line as paintEvent does, taking each line that starts above the bottom
  // margin.
  const int height = viewport()->height() - kMargin;
  int y = kMargin;
  for (std::int64_t n = verticalScrollBar()->value(); n < index_.lineCount && y < height; ++n) {
    lines << Line(n);
    y += LineHeight(n);
  }
  return lines;
}

void ReportFileView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics(font());
  const int height = viewport()->height();
  int y = kMargin;
  for (std::int64_t n = verticalScrollBar()->value(); n < index_.lineCount && y < height; ++n) {
    // Each report line gets its own layout; its rows are stacked by the font's line spacing and
    // drawn at (kMargin, y), and y then advances by the same amount LineHeight returns.
    QTextLayout layout(Line(n), font());
    layout.setTextOption(WrapOption());
    layout.beginLayout();
    int rows = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(WrapWidth());
      line.setPosition(QPointF(0, rows * metrics.lineSpacing()));
      ++rows;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(kMargin, y));
    y += std::max(1, rows) * metrics.lineSpacing();
  }
}

void ReportFileView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new size changes both the wrap width and the page height, and with them the last page's top
  // line.
  UpdateScrollRange();
}

// Nothing is shifted in pixels: paintEvent redraws from the scroll value as the top line.
void ReportFileView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

void ReportFileView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home:
      // Home and End without Ctrl go to the base class; with Ctrl they go to the first and the
      // last page.
      if (!ctrl) return QAbstractScrollArea::keyPressEvent(event);
      bar->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      if (!ctrl) return QAbstractScrollArea::keyPressEvent(event);
      bar->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    default: return QAbstractScrollArea::keyPressEvent(event);
  }
  event->accept();
}

}  // namespace ormic
