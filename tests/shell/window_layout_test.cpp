// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it opens: components, geometry, captions, fonts, memo
// settings, tab order and the check box, for both programs; the Plot button
// added in the free space of the top bar, and the memo's place taken by the
// tabs of the report (the memo, filling its tab) and of the results.
#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextLayout>

#include "window_test_support.h"

using ormic::test::ScriptedWindow;

namespace {

struct Component {
  const char* name;
  const char* kind;  // Qt class
  QRect geometry;
  QString text;      // as shown; empty for the bevel and the memo
};

// The layout table, written out for each program; the memo's rectangle is
// that of the tabs the memo lies in.
QList<Component> LayoutTable(const QString& program) {
  const bool vantor = program == QLatin1String("vantor");
  const int width = vantor ? 798 : 807;
  return {
      {"Bevel1", "QFrame", QRect(0, 0, width, 49), {}},
      {"Label1", "QLabel", vantor ? QRect(320, 4, 72, 33) : QRect(304, 4, 80, 33),
       vantor ? "vantor" : "Brenmar"},
      {"Label2", "QLabel", QRect(240, 32, 224, 14),
       vantor ? "log(fO2) for gt-ol-opx  Quillan 2016" : "log(fO2) for sp-ol-opx  Quillan 2016"},
      {"Run", "QPushButton", QRect(8, 8, 75, 25), "Run"},
      {"Exit", "QPushButton", QRect(88, 8, 75, 25), "Close"},
      {"ReportTabs", "QTabWidget", QRect(0, 49, width, 358), {}},
      {vantor ? "OldMethod" : "CheckBoxOld", "QCheckBox",
       vantor ? QRect(528, 14, 157, 23) : QRect(504, 15, 145, 23),
       vantor ? "Use 1995 G&W method" : "Use old B&W method"},
  };
}

// The Plot button, placed where the layout table left room: right of the
// check box in the top bar.
Component PlotButton(const QString& program) {
  return {"Plot", "QPushButton",
          program == QLatin1String("vantor") ? QRect(715, 8, 75, 25) : QRect(724, 8, 75, 25),
          "Plot"};
}

QList<Component> AllComponents(const QString& program) {
  return LayoutTable(program) << PlotButton(program);
}

// The text a button or check box shows: "&&" is a literal "&", a single "&"
// marks a mnemonic and is not shown.
QString ShownText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) shown += QLatin1Char('&');
      ++i;
      if (i < text.size() && text[i] != QLatin1Char('&')) shown += text[i];
    } else {
      shown += text[i];
    }
  }
  return shown;
}

QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return ShownText(button->text());
  return {};
}

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void components_data() { programs(); }
  void components() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));

    QCOMPARE(w.form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(w.form.geometry(), program == QLatin1String("vantor") ? QRect(420, 241, 798, 407)
                                                                    : QRect(271, 197, 807, 407));
    const QString caption = program == QLatin1String("vantor") ? "garnet fO2" : "Spinel fO2";
    QCOMPARE(w.form.windowTitle(), caption);
    QCOMPARE(w.shownCaption(), caption);

    // The memo fills the report's tab, the first one.
    auto* tabs = qobject_cast<QTabWidget*>(w.part("ReportTabs"));
    QWidget* memo = w.part("Memo1");
    QVERIFY(memo->isVisible());
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(tabs->currentWidget()->isAncestorOf(memo));
    QCOMPARE(memo->geometry(), tabs->currentWidget()->rect());
    QCOMPARE(tabs->tabText(0), QStringLiteral("Report"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Results"));

    // Exactly the table's components and the Plot button: no menu, tool or
    // status bar.
    QStringList expectedNames;
    for (const Component& c : AllComponents(program)) {
      expectedNames << QString::fromLatin1(c.name);
      QWidget* part = w.part(c.name);
      QVERIFY2(part != nullptr, c.name);
      QVERIFY2(part->inherits(c.kind), c.name);
      QVERIFY2(part->isVisible(), c.name);
      QCOMPARE(part->geometry(), c.geometry);
      if (!c.text.isEmpty()) QCOMPARE(TextOf(part), c.text);
    }
    QStringList childNames;
    for (QWidget* child : w.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      childNames << child->objectName();
    }
    childNames.sort();
    expectedNames.sort();
    QCOMPARE(childNames, expectedNames);

    auto* box = qobject_cast<QCheckBox*>(w.part(program == "vantor" ? "OldMethod" : "CheckBoxOld"));
    QVERIFY(!box->isChecked());
    QVERIFY(!w.form.state().useOldMethod);
    QVERIFY(w.memoText().isEmpty());
  }

  void labelFonts_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("titleFace");
    QTest::addColumn<bool>("italic");
    QTest::newRow("vantor") << "vantor" << "FreeSans" << false;
    QTest::newRow("brenmar") << "brenmar" << "Sans" << true;
  }
  void labelFonts() {
    QFETCH(QString, program);
    QFETCH(QString, titleFace);
    QFETCH(bool, italic);
    ScriptedWindow w(program);

    auto* title = qobject_cast<QLabel*>(w.part("Label1"));
    QCOMPARE(title->font().family(), titleFace);
    QCOMPARE(title->font().pixelSize(), 21);
    QCOMPARE(title->font().italic(), italic);
    QVERIFY(!QFontInfo(title->font()).fixedPitch());
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
    if (titleFace == QLatin1String("FreeSans")) {
      QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("FreeSans"));
    }

    auto* subtitle = qobject_cast<QLabel*>(w.part("Label2"));
    QCOMPARE(subtitle->font().family(), QStringLiteral("Trebuchet MS"));
    QCOMPARE(subtitle->font().pixelSize(), 12);
    QVERIFY(!subtitle->font().italic());
    QVERIFY(!QFontInfo(subtitle->font()).fixedPitch());
    QVERIFY(subtitle->palette().color(QPalette::WindowText) != QColor(0x80, 0x00, 0x00));

    // Fixed size, text from the top left: no automatic sizing.
    for (QLabel* label : {title, subtitle}) {
      QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
      QVERIFY(!label->wordWrap());
    }
  }

  // No caption is cut off by its fixed box.
  void captionsFit_data() { programs(); }
  void captionsFit() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    for (const Component& c : AllComponents(program)) {
      QWidget* part = w.part(c.name);
      QSize needed;
      if (auto* label = qobject_cast<QLabel*>(part)) {
        const QFontMetrics metrics(label->font());
        needed = QSize(metrics.horizontalAdvance(label->text()), metrics.height());
      } else if (qobject_cast<QCheckBox*>(part) != nullptr) {
        needed = part->sizeHint();
      } else if (auto* button = qobject_cast<QPushButton*>(part)) {
        // The hint of a push button has a minimum width; the text is what counts.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        needed = QSize(button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin,
                       button->sizeHint().height());
      } else {
        continue;
      }
      QVERIFY2(needed.width() <= part->width() && needed.height() <= part->height(),
               qPrintable(QStringLiteral("%1 needs %2x%3").arg(c.name).arg(needed.width())
                              .arg(needed.height())));
    }
  }

  void memo_data() { programs(); }
  void memo() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    auto* memo = qobject_cast<QPlainTextEdit*>(w.part("Memo1"));

    // FreeMono, fixed pitch, 13 px, as the machine renders it.
    const QFontInfo font(memo->font());
    QCOMPARE(font.family(), QStringLiteral("FreeMono"));
    QVERIFY(font.fixedPitch());
    QCOMPARE(font.pixelSize(), 13);

    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A line longer than the box wraps instead of scrolling sideways.
    memo->setPlainText(QString(400, QLatin1Char('x')) + QStringLiteral(" ") +
                       QString(30, QLatin1Char('y')));
    QCoreApplication::processEvents();
    QVERIFY(memo->verticalScrollBar()->isVisible());
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 3);

    // The user may type into it.
    memo->clear();
    memo->setFocus();
    QTest::keyClicks(memo, "note");
    QCOMPARE(memo->toPlainText(), QStringLiteral("note"));
  }

  // Tab walks Run, Close, the memo, the check box and back to Run; once a
  // run has enabled the Plot button, it comes after the check box. Ctrl+Tab
  // switches the tabs.
  void tabOrder_data() { programs(); }
  void tabOrder() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QCOMPARE(QApplication::focusWidget(), w.part("Run"));

    const QString box = program == QLatin1String("vantor") ? "OldMethod" : "CheckBoxOld";
    auto walk = [](int steps) {
      QStringList visited;
      for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
      }
      return visited;
    };
    QCOMPARE(walk(4), (QStringList{"Exit", "Memo1", box, "Run"}));

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("xeno.txt"));
    ormic::test::WriteFile(input, ormic::test::SampleFor(program));
    w.form.RunFile(input);
    QVERIFY(w.part("Plot")->isEnabled());
    w.part("Run")->setFocus();
    QCOMPARE(walk(5), (QStringList{"Exit", "Memo1", box, "Plot", "Run"}));

    // Ctrl+Tab switches from the report to the results and back.
    auto* tabs = qobject_cast<QTabWidget*>(w.part("ReportTabs"));
    w.part("Memo1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  // The Plot button lies in the bevel's free space right of the check box:
  // it covers no other component, and the layout's components stay where
  // the table puts them.
  void plotButtonPlace_data() { programs(); }
  void plotButtonPlace() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QRect plot = w.part("Plot")->geometry();
    const QRect bevel = w.part("Bevel1")->geometry();
    const QRect box = w.part(program == QLatin1String("vantor") ? "OldMethod" : "CheckBoxOld")
                          ->geometry();
    QVERIFY(bevel.contains(plot));
    QVERIFY(plot.left() > box.right());
    QCOMPARE(plot.size(), QSize(75, 25));  // the size of Run and Close
    QCOMPARE(plot.top(), w.part("Run")->geometry().top());
    for (const Component& c : LayoutTable(program)) {
      if (QByteArray(c.name) == "Bevel1") continue;  // the bar it lies on
      QVERIFY2(!plot.intersects(w.part(c.name)->geometry()), c.name);
    }
    // Above the bevel, so that it can be seen and clicked.
    QCOMPARE(w.form.childAt(plot.center()), w.part("Plot"));
  }

  // The bevel and the tabs follow the window's width; the tabs fill the
  // height below the bevel, and the memo its tab; everything else stays
  // where it is.
  void resize_data() { programs(); }
  void resize() {
    QFETCH(QString, program);
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.form.resize(1000, 600);
    QTRY_COMPARE(w.form.size(), QSize(1000, 600));

    QCOMPARE(w.part("Bevel1")->geometry(), QRect(0, 0, 1000, 49));
    QCOMPARE(w.part("ReportTabs")->geometry(), QRect(0, 49, 1000, 551));
    QCOMPARE(w.part("Memo1")->geometry(), w.part("Memo1")->parentWidget()->rect());
    for (const Component& c : AllComponents(program)) {
      if (QByteArray(c.name) == "Bevel1" || QByteArray(c.name) == "ReportTabs") continue;
      QCOMPARE(w.part(c.name)->geometry(), c.geometry);
    }
  }

 private:
  static void programs() {
    QTest::addColumn<QString>("program");
    QTest::newRow("vantor") << "vantor";
    QTest::newRow("brenmar") << "brenmar";
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
