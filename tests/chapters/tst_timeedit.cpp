// The chapter time field: typed tens of minutes and seconds above 5 become 0, and a pasted time
// in another tool's form becomes a time text, on the clipboard too.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

#include "chapters/ChapterTime.h"
#include "pages/TimeEdit.h"

// Drives a TTimeEdit with simulated keys, clipboard pastes and Return, and checks both the shown
// text and the millisecond value it derives.
class TestTimeEdit : public QObject {
  Q_OBJECT

 private slots:
  // The keys are typed from the hours digit onward. For "07", the 0 fills the hours and the 7, a
  // tens-of-minutes digit above 5, becomes 0, giving "0:0 :  .   ". For "0868", both 8s become 0,
  // giving "0:06:0 .   ".
  void typing_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "012345678"
                           << "0:12:34.567";
    QTest::newRow("tens of minutes 7") << "07"
                                       << "0:0 :  .   ";
    QTest::newRow("tens of seconds 9") << "0129"
                                       << "0:12:0 .   ";
    QTest::newRow("both") << "0868"
                          << "0:06:0 .   ";
  }
  void typing() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TTimeEdit edit;
    // Clearing the field and putting the cursor at 0 makes each typed key fill the next field,
    // starting with the hours.
    edit.clear();
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.displayText(), text);
    // A half-typed field counts its typed fields only, each where it stands.
    QCOMPARE(edit.Milliseconds(), ChapterTime::TimeTextToMs(text));
  }

  void halfTypedValue() {
    TTimeEdit edit;
    edit.setText(QStringLiteral("0:1 :05.000"));
    // The minutes field "1 " is only half typed and adds nothing, so only the 5 seconds count: 5 ×
    // 1000 = 5000.
    QCOMPARE(edit.Milliseconds(), qint64(5000));
  }

  // Each row gives a pasted text, the field text it must become, and the clipboard text expected
  // afterwards. "00:01:02:45" becomes "0:01:02.450"; "02:30,04", with a comma and a two-digit
  // fraction, becomes "0:02:30.040".
  void paste_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::newRow("TMPGEnc") << "00:01:02:45"
                             << "0:01:02.450"
                             << "0:01:02.450";
    QTest::newRow("SmartRipper") << "00:01:02.50"
                                 << "0:01:02.500"
                                 << "0:01:02.500";
    QTest::newRow("Vegas short") << "02:30,04"
                                 << "0:02:30.040"
                                 << "0:02:30.040";
    QTest::newRow("own form") << "1:02:03.450"
                              << "1:02:03.450"
                              << "1:02:03.450";
  }
  void paste() {
    QFETCH(QString, clipboard);
    QFETCH(QString, field);
    QFETCH(QString, clipboardAfter);
    TTimeEdit edit;
    // Pasting goes through the real clipboard, which the paste also rewrites into the field's own
    // form.
    QApplication::clipboard()->setText(clipboard);
    edit.setFocus();
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), field);
    QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);
    // Recomputes the value from the field's fixed positions: hours at 0, minutes at 2, seconds at
    // 5, milliseconds at 8. For "0:01:02.450": ((0 × 60 + 1) × 60 + 2) × 1000 + 450 = 62450.
    QCOMPARE(edit.Milliseconds(),
             qint64(((field.left(1).toInt() * 60 + field.mid(2, 2).toInt()) * 60 +
                     field.mid(5, 2).toInt()) *
                        1000 +
                    field.mid(8, 3).toInt()));
  }

  void enter() {
    TTimeEdit edit;
    QSignalSpy entered(&edit, &TTimeEdit::enterPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    // One Return press must emit enterPressed exactly once.
    QCOMPARE(entered.size(), 1);
  }
};

QTEST_MAIN(TestTimeEdit)
#include "tst_timeedit.moc"
