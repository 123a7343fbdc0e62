// SPDX-License-Identifier: GPL-3.0-or-later
// A person's habits: keyboard shortcuts, dropping a sample file on the
// window, and closing it.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "window_test_support.h"

using ormic::test::ReadFile;
using ormic::test::SampleFor;
using ormic::test::ScriptedWindow;
using ormic::test::WriteFile;

namespace {

// Returns a new object that the caller owns; every caller here hands it to a unique_ptr so it
// outlives the synchronous events that read it.
QMimeData* FileDrag(const QList<QUrl>& urls) {
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  return mime;
}

// When the enter event is refused no drop is sent, so dropAccepted stays false and action stays
// IgnoreAction.
struct DragResult {
  bool enterAccepted = false;
  bool dropAccepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Drags `mime` onto `target` and drops it there, as the window system would.
DragResult DragAndDrop(QWidget* target, QMimeData* mime,
                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  DragResult result;
  // The centre of the target is used so that the event lands on the target itself and not on an
  // edge.
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), actions, mime, Qt::LeftButton, Qt::NoModifier);
  // Starting from refused means only a handler that accepts the event explicitly counts as
  // accepting it.
  enter.setAccepted(false);
  QApplication::sendEvent(target, &enter);
  result.enterAccepted = enter.isAccepted();
  // Like the window system, a drop is only delivered to a target that accepted the enter event.
  if (result.enterAccepted) {
    QDropEvent drop(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    // The action the target settled on, which the tests expect to be a copy for an accepted file.
    result.action = drop.dropAction();
  }
  return result;
}

}  // namespace

class WindowHabitsTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+O and Ctrl+R run, also while the user types in the memo.
  void runShortcuts_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    // The rows put the focus on a button, in the memo and on the check box, so the shortcuts must
    // work for the whole window and not just the focused widget.
    QTest::newRow("Ctrl+O on Run") << "vantor" << int(Qt::Key_O) << "Run";
    QTest::newRow("Ctrl+R on Run") << "brenmar" << int(Qt::Key_R) << "Run";
    QTest::newRow("Ctrl+O in the memo") << "brenmar" << int(Qt::Key_O) << "Memo1";
    QTest::newRow("Ctrl+R in the memo") << "vantor" << int(Qt::Key_R) << "Memo1";
    QTest::newRow("Ctrl+R on the check box") << "vantor" << int(Qt::Key_R) << "OldMethod";
  }
  void runShortcuts() {
    QFETCH(QString, program);
    QFETCH(int, key);
    QFETCH(QString, focus);
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor(program));
    ScriptedWindow w(program);
    w.form.show();
    w.form.activateWindow();
    // Key shortcuts only reach an active window, so the test waits for activation and not just for
    // exposure.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QWidget* focused = w.part(qPrintable(focus));
    focused->setFocus();
    // Focus may change only after events are processed, so the comparison is retried.
    QTRY_COMPARE(QApplication::focusWidget(), focused);

    // Set up before the key press, so the run that the shortcut starts is handed input.
    w.dialogs.WillChoose(input);
    QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);

    // A single entry shows that the shortcut opened the dialog exactly once, in the program's
    // folder.
    QCOMPARE(w.dialogs.initialDirs, QStringList{QCoreApplication::applicationDirPath()});
    QCOMPARE(w.memoText(), QString::fromUtf8(ReadFile(dir.filePath("xeno_o.txt"))));
    QCOMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - xeno_o.txt"));
  }

  // The Close button and Ctrl+Q close the window, which ends the program:
  // the application's event loop returns.
  void close_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Close button") << false;
    QTest::newRow("Ctrl+Q") << true;
  }
  void close() {
    QFETCH(bool, byKey);
    ScriptedWindow w("vantor");
    w.form.show();
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));

    // The click is posted with a zero timeout so that it runs inside the exec() call below, whose
    // loop must end when the window closes.
    QTimer::singleShot(0, &w.form, [&w, byKey] {
      if (byKey) {
        QTest::keyClick(w.part("Memo1"), Qt::Key_Q, Qt::ControlModifier);
      } else {
        QTest::mouseClick(w.part("Exit"), Qt::LeftButton);
      }
    });
    // If the window stays open, this exits the loop with 99 after ten seconds, so the comparison
    // with 0 fails and the test does not hang.
    QTimer stillOpen;
    stillOpen.setSingleShot(true);
    connect(&stillOpen, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    stillOpen.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!w.form.isVisible());
    // Closing must not open any dialog.
    QCOMPARE(w.dialogs.initialDirs, QStringList());
  }

  // A sample file dropped anywhere on the window runs as if chosen in the
  // dialog, which is not shown; the file is copied from, never moved.
  void dropRuns_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("target");
    QTest::newRow("on the window") << "vantor" << "Form1";
    QTest::newRow("on a label") << "brenmar" << "Label2";
    QTest::newRow("on the memo") << "vantor" << "Memo1";
  }
  void dropRuns() {
    QFETCH(QString, program);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString input = dir.filePath("xeno.txt");
    WriteFile(input, SampleFor(program));
    ScriptedWindow w(program);
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Form1 is the window itself and is not looked up among its parts.
    QWidget* on = target == QLatin1String("Form1") ? &w.form : w.part(qPrintable(target));
    // A plain text edit takes drag events on its viewport, so the drag goes there.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(on)) on = memo->viewport();

    std::unique_ptr<QMimeData> mime(FileDrag({QUrl::fromLocalFile(input)}));
    const DragResult result = DragAndDrop(on, mime.get());

    QVERIFY(result.enterAccepted);
    QVERIFY(result.dropAccepted);
    QCOMPARE(result.action, Qt::CopyAction);
    // The run may finish after the drop returns, so the caption is polled.
    QTRY_COMPARE(w.shownCaption(), QStringLiteral("Ormic 2 - xeno_o.txt"));
    QCOMPARE(w.memoText(), QString::fromUtf8(ReadFile(dir.filePath("xeno_o.txt"))));
    // An empty list shows that the open dialog never came up for a drop.
    QCOMPARE(w.dialogs.initialDirs, QStringList());
    QCOMPARE(w.form.inputFileName(), input);
    // The input is unchanged, so the drop read it and did not move it.
    QCOMPARE(ReadFile(input), SampleFor(program));
  }

  // What is not one existing sample file is refused and runs nothing.
  void dropRefused_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("actions");
    QTest::newRow("two files") << "two" << int(Qt::CopyAction);
    QTest::newRow("a folder") << "folder" << int(Qt::CopyAction);
    QTest::newRow("a file that is not there") << "missing" << int(Qt::CopyAction);
    QTest::newRow("a web address") << "web" << int(Qt::CopyAction);
    QTest::newRow("text") << "text" << int(Qt::CopyAction);
    // Even a single valid file is refused when the drag does not offer a copy.
    QTest::newRow("a file that may only be moved") << "one" << int(Qt::MoveAction);
  }
  void dropRefused() {
    QFETCH(QString, what);
    QFETCH(int, actions);
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    WriteFile(a, SampleFor("vantor"));
    WriteFile(b, SampleFor("vantor"));
    auto* mime = new QMimeData;
    if (what == "two") mime->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    if (what == "one") mime->setUrls({QUrl::fromLocalFile(a)});
    if (what == "folder") mime->setUrls({QUrl::fromLocalFile(dir.path())});
    if (what == "missing") mime->setUrls({QUrl::fromLocalFile(dir.filePath("none.txt"))});
    if (what == "web") mime->setUrls({QUrl("https://example.org/a.txt")});
    // This row carries the path as plain text and not as a URL, which must be refused too.
    if (what == "text") mime->setText(a);
    // Ownership is taken only after the branches have filled the data.
    std::unique_ptr<QMimeData> owner(mime);

    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const DragResult result = DragAndDrop(&w.form, mime, Qt::DropActions(actions));

    QVERIFY(!result.enterAccepted);
    // Gives any wrongly queued run a moment to show before the checks that nothing changed.
    QTest::qWait(20);
    QCOMPARE(w.shownCaption(), QStringLiteral("garnet fO2"));
    QCOMPARE(w.dialogs.errors, QStringList());
    // No output file was written next to the inputs.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));
  }

  // A dropped file that fails is reported like a chosen one and changes
  // nothing shown; text may still be dropped into the memo.
  void dropFailsOrEdits() {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.txt");
    QByteArray sample = SampleFor("vantor");
    WriteFile(bad, sample.replace("40 1200", "40 12OO"));
    ScriptedWindow w("vantor");
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));

    std::unique_ptr<QMimeData> file(FileDrag({QUrl::fromLocalFile(bad)}));
    // The drop is accepted because the file exists; the failure shows only once the file is run.
    QVERIFY(DragAndDrop(&w.form, file.get()).dropAccepted);
    // The error is reported after the drop returns, so its count is polled.
    QTRY_COMPARE(w.dialogs.errors.size(), 1);
    QVERIFY(w.dialogs.errors.front().contains(bad));
    QVERIFY(w.dialogs.errors.front().contains("Line: 3"));
    QVERIFY(w.memoText().isEmpty());
    QCOMPARE(w.shownCaption(), QStringLiteral("garnet fO2"));

    auto* memo = qobject_cast<QPlainTextEdit*>(w.part("Memo1"));
    QMimeData text;
    text.setText("a note");
    // Text dropped on the memo is handled by the editor and does not count as a refused file drop.
    QVERIFY(DragAndDrop(memo->viewport(), &text).dropAccepted);
    QTRY_COMPARE(w.memoText(), QStringLiteral("a note"));
    // Still one error: the text drop started no run.
    QCOMPARE(w.dialogs.errors.size(), 1);
  }
};

ORMIC_WINDOW_TEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
