// SPDX-License-Identifier: GPL-3.0-or-later
// The batch mode's plot files: the window's chart drawn into a PNG or SVG
// file without a display.
#include <memory>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "shell/delta_fmq_chart.h"
#include "shell/program_main.h"

namespace ormic {

namespace {

constexpr int kPlotWidth = 1100;
constexpr int kPlotHeight = 720;

QtMessageHandler previousHandler = nullptr;

// The batch mode's standard error holds the failures of runs only: the
// toolkit's notes and warnings (a missing runtime directory, a value the
// chart skipped) are not for its reader.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

bool EndsWithNoCase(const std::string& s, const char* ending) {
  return QByteArray::fromStdString(s).toLower().endsWith(ending);
}

class QtPlotRenderer final : public PlotRenderer {
 public:
  explicit QtPlotRenderer(const Assemblage& program) : name_(program.name) {
    if (QCoreApplication::instance() != nullptr) return;
    previousHandler = qInstallMessageHandler(QuietMessages);
    quiet_ = true;
    // No display is needed: draw on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    argv_[0] = name_.data();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }

  ~QtPlotRenderer() override {
    app_.reset();
    if (quiet_) qInstallMessageHandler(previousHandler);
  }

  std::string Write(const PlotData& data, const std::string& path) override {
    QGraphicsScene scene;
    auto* chart = new DeltaFmqChart(data);
    scene.addItem(chart);  // the scene owns the chart
    const QRectF area(0, 0, kPlotWidth, kPlotHeight);
    chart->setGeometry(area);
    QCoreApplication::sendPostedEvents();  // lays the chart out

    // Drawn into memory first: only the file's own writing can then fail,
    // and it names its cause.
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    if (EndsWithNoCase(path, ".svg")) {
      QSvgGenerator svg;
      svg.setOutputDevice(&image);
      svg.setSize(area.size().toSize());
      svg.setViewBox(area);
      const std::string title = PlotLabelsOf(*data.assemblage, data.oldMethod, data.axis).title;
      // ": ΔFMQ against pressure" follows the program's name elsewhere.
      svg.setTitle(QString::fromUtf8(title.substr(2).c_str()));
      svg.setDescription(QString::fromUtf8(name_.c_str()) + QStringLiteral(": ") +
                         QFile::decodeName(QByteArray::fromStdString(data.reportPath)));
      QPainter painter;
      if (!painter.begin(&svg)) return "cannot draw the SVG image";
      painter.setRenderHint(QPainter::Antialiasing);
      scene.render(&painter, area, area);
      painter.end();
    } else {
      QImage pixels(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
      pixels.fill(Qt::white);
      QPainter painter(&pixels);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      scene.render(&painter, area, area);
      painter.end();
      if (!pixels.save(&image, "PNG")) return "cannot encode the PNG image";
    }

    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(image.data()) != image.data().size() || !file.flush()) {
      return file.errorString().toStdString();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) return file.errorString().toStdString();
    return {};
  }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
  bool quiet_ = false;
};

}  // namespace

std::unique_ptr<PlotRenderer> MakePlotRenderer(const Assemblage& program) {
  return std::make_unique<QtPlotRenderer>(program);
}

}  // namespace ormic
