// SPDX-License-Identifier: GPL-3.0-or-later
// The window with its real dialogs: the open dialog as the Run command shows
// it, and the error box of a failed run.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "window_test_support.h"

using ormic::MainWindow;
using ormic::test::OnNextModalDialog;
using ormic::test::ProgramNamed;
using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::WriteFile;

namespace {

// What the open dialog looked like when it came up.
struct SeenOpenDialog {
  bool seen = false;
  QString objectName;
  QString directory;
  QStringList filters;
  QString selectedFilter;
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
  QFileDialog::ViewMode viewMode = QFileDialog::List;
  bool sizeGrip = false;
  bool fixedSize = true;
  bool modal = false;
};

// Looks at the next open dialog, then picks `file` in it, or cancels when
// `file` is empty.
void AnswerOpenDialog(SeenOpenDialog* seen, const QString& file) {
  OnNextModalDialog([seen, file](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (dialog == nullptr) {
      w->close();
      return;
    }
    seen->seen = true;
    seen->objectName = dialog->objectName();
    seen->directory = dialog->directory().absolutePath();
    seen->filters = dialog->nameFilters();
    seen->selectedFilter = dialog->selectedNameFilter();
    seen->fileMode = dialog->fileMode();
    seen->acceptMode = dialog->acceptMode();
    seen->viewMode = dialog->viewMode();
    seen->sizeGrip = dialog->isSizeGripEnabled();
    seen->fixedSize = dialog->minimumSize() == dialog->maximumSize();
    seen->modal = dialog->isModal();
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(file);
      QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
    }
  });
}

}  // namespace

class WindowDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every Run shows OpenDialog1 in the program's folder, with the filters,
  // an existing file only, resizable, in detail view; what is picked runs.
  void openDialog() {
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor("vantor"));
    MainWindow form(ProgramNamed("vantor"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath();

    for (int run = 1; run <= 2; ++run) {
      SeenOpenDialog seen;
      AnswerOpenDialog(&seen, input);
      QTest::mouseClick(form.findChild<QWidget*>("Run"), Qt::LeftButton);

      QVERIFY(seen.seen);
      QCOMPARE(seen.objectName, QStringLiteral("OpenDialog1"));
      QCOMPARE(seen.directory, programDir);  // also after a sample from elsewhere
      QCOMPARE(seen.filters, (QStringList{"Text Files (*.txt)", "Spreadsheets (*.xlsx *.ods *.csv *.tsv)",
                                           "All Files (*.*)"}));
      QCOMPARE(seen.selectedFilter, QStringLiteral("Text Files (*.txt)"));
      QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
      QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
      QCOMPARE(seen.viewMode, QFileDialog::Detail);
      QVERIFY(seen.sizeGrip);
      QVERIFY(!seen.fixedSize);
      QVERIFY(seen.modal);
      QCOMPARE(memo->toPlainText(), QString::fromUtf8(ReadFile(dir.filePath("xeno_o.txt"))));
      QCOMPARE(form.windowTitle(), QStringLiteral("Ormic 2 - xeno_o.txt"));
    }

    // Cancelled: the report shown and the caption stay.
    const QString shown = memo->toPlainText();
    SeenOpenDialog seen;
    AnswerOpenDialog(&seen, QString());
    QTest::mouseClick(form.findChild<QWidget*>("Run"), Qt::LeftButton);
    QVERIFY(seen.seen);
    QCOMPARE(memo->toPlainText(), shown);
    QCOMPARE(form.windowTitle(), QStringLiteral("Ormic 2 - xeno_o.txt"));
  }

  // A failed run shows a standard critical message box, titled with the
  // program's caption, naming file, line and cause; the window goes on.
  void errorBox_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::newRow("vantor") << "vantor" << "garnet fO2";
    QTest::newRow("brenmar") << "brenmar" << "Spinel fO2";
  }
  void errorBox() {
    QFETCH(QString, program);
    QFETCH(QString, title);
    QTemporaryDir dir;
    // A "<b>" in the folder name must show as it is, not as markup.
    QVERIFY(QDir(dir.path()).mkdir("<b>samples"));
    const QString bad = dir.filePath("<b>samples/bad.txt");
    QByteArray sample = SampleFor(program);
    WriteFile(bad, sample.replace("40.8 0 0 0", "40.8 0 x 0"));
    MainWindow form(ProgramNamed(program));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString boxTitle, boxText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    OnNextModalDialog([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        boxTitle = box->windowTitle();
        boxText = box->text();
        icon = box->icon();
        format = box->textFormat();
      }
      w->close();
    });
    form.RunFile(bad);

    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxTitle, title);
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(boxText.contains(bad), qPrintable(boxText));
    QVERIFY2(boxText.contains("Line: 6"), qPrintable(boxText));
    QVERIFY2(boxText.contains("invalid number \"x\""), qPrintable(boxText));
    QCOMPARE(form.windowTitle(), title);
    QVERIFY(form.isVisible());
    QVERIFY(QFileInfo(dir.filePath("<b>samples/bad_o.txt")).isFile());
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowDialogsTest)
#include "window_dialogs_test.moc"
