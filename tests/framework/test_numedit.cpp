/*
 * Drives a numeric input with real key presses, clicks, focus changes and a clipboard, and
 * compares its text, caret, selection, beeps and painted pixels with tables of expected results.
 * Form puts the input beside a plain one, so that there is a neighbour to leave to and return
 * from, and ProbeEdit counts refusals where the user would hear them. The typing test also feeds
 * its keys to KeyFilter on its own and requires both to agree. The default locale decides the
 * decimal separator and is shared by the whole process, so tests set it before creating the input
 * and cleanup() puts it back. Tests that need the focus wait for an active window first.
 */
#include "framework/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>
#include <QVBoxLayout>

#include <limits>
#include <memory>

using numedit::KeyFilter;

namespace {

// Overrides the virtual beep() to count instead of sounding. A beep stands for a refused key, or
// for a refused exit that nobody listens to.
class ProbeEdit : public TNumEdit
{
public:
    using TNumEdit::TNumEdit;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// Counts how often the watched widget receives the focus, even for a moment, which a look at
// hasFocus() afterwards would miss.
class FocusInCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) ++count;
        // False passes the event on, so the watched widget behaves as it would without the filter.
        return false;
    }
};

// The edit and a plain edit after it, so that there is somewhere to leave to.
struct Form
{
    // Declared first because the two inputs take it as their parent while the members are being
    // built; the window then deletes them.
    QWidget window;
    ProbeEdit *edit = new ProbeEdit(&window);
    QLineEdit *next = new QLineEdit(&window);

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        window.resize(320, 80);
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        // A widget reports the focus only while its window is active, so tests check this result
        // before relying on focus or keys.
        return QTest::qWaitForWindowActive(&window);
    }
};

// Types as the user does: '\b' is Backspace, other control characters are Ctrl with a letter.
void type(QWidget *widget, const QString &keys)
{
    for (const QChar c : keys) {
        // Backspace is tested first, because its code 8 also lies below 0x20 and would be sent as
        // Ctrl+H. The others count from A: \x18 is 24, the 24th letter, so Ctrl+X.
        if (c == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (c.unicode() < 0x20)
            QTest::keyClick(widget, Qt::Key(Qt::Key_A + c.unicode() - 1), Qt::ControlModifier);
        else
            QTest::keyClick(widget, char(c.unicode()));
    }
}

KeyFilter::State stateOf(const QLineEdit *edit)
{
    // Without a selection its start is the caret and its length 0. QLineEdit would report -1 as
    // the start, so it is asked only when something is selected.
    KeyFilter::State s{edit->text(), edit->cursorPosition(), edit->cursorPosition(), 0};
    if (edit->hasSelectedText()) {
        s.selectionStart = edit->selectionStart();
        s.selectionLength = edit->selectionLength();
    }
    return s;
}

// Darkest pixel and the columns holding text, inside the frame of a grabbed edit.
struct Ink
{
    // Stays -1 when no pixel stands out from the background, which is how a blank widget is
    // recognised.
    int left = -1;
    int right = -1;
    int darkest = 255;
};

Ink inkOf(const QImage &image, QColor background)
{
    Ink ink;
    const int margin = 3; // keep off the frame
    // Goes column by column from the left, so the first hit is the left edge and the last hit the
    // right edge.
    for (int x = margin; x < image.width() - margin; ++x)
        for (int y = margin; y < image.height() - margin; ++y) {
            const int gray = qGray(image.pixel(x, y));
            // Shades within 24 grey levels of the background do not count, which leaves out faint
            // smoothing at the edges of the letters. On white, 255, a pixel counts from 231 down.
            if (std::abs(gray - qGray(background.rgb())) < 24) continue;
            if (ink.left < 0) ink.left = x;
            ink.right = x;
            ink.darkest = std::min(ink.darkest, gray);
        }
    return ink;
}

} // namespace

class TestNumEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, so a locale set by one test does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void typing_data();
    void typing();
    void leavingChecksTheRange_data();
    void leavingChecksTheRange();
    void anotherWindowIsNoExit();
    void enteringRewritesAndSelectsAll();
    void readsValue_data();
    void readsValue();
    void writesValue_data();
    void writesValue();
    void formattedText_data();
    void formattedText();
    void painting_data();
    void painting();
};

void TestNumEdit::typing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Without meaning when the selection length is -1, since the whole text is selected then.
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionLength"); // from the start; -1 selects all
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // A value of -1 leaves the caret of the widget unchecked; the widget and the model must still
    // agree on it.
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<int>("beeps");

    const QString br = QStringLiteral("pt_BR");
    const QString us = QStringLiteral("en_US");
    // clang-format off
    QTest::newRow("full stop types the comma") << br << 2 << "0,00" << 0 << -1 << "1.5" << "1,5" << 3 << 0;
    // After "1,2" the caret is at 3. The second comma adds nothing and moves it behind the first,
    // to 2, so the 3 goes in there: "1,32" with the caret at 3.
    QTest::newRow("second comma jumps behind the first")
        << br << 2 << "0,00" << 0 << -1 << "1,2,3" << "1,32" << 3 << 0;
    QTest::newRow("en: comma types the full stop") << us << 2 << "0.00" << 0 << -1 << "1,5" << "1.5" << 3 << 0;
    QTest::newRow("en: second full stop jumps") << us << 2 << "0.00" << 0 << -1 << "1.2.3" << "1.32" << 3 << 0;
    QTest::newRow("decimals full, caret at the end") << br << 2 << "1,25" << 4 << 0 << "7" << "1,25" << 4 << 1;
    // Away from the end a digit is accepted although both places are taken: 7 goes in behind the
    // comma and the last digit drops out, so "1,25" becomes "1,72".
    QTest::newRow("decimals full, caret after the comma")
        << br << 2 << "1,25" << 2 << 0 << "7" << "1,72" << 3 << 0;
    QTest::newRow("backspace with decimals full") << br << 2 << "1,25" << 4 << 0 << "\b" << "1,2" << 3 << 0;
    // A comma after the 1 gives "1,2345", cut to two places: "1,23".
    QTest::newRow("separator cuts to the decimals") << br << 2 << "12345" << 1 << 0 << "," << "1,23" << 2 << 0;
    // Both separators are refused with a beep, and the selected "0" is not replaced.
    QTest::newRow("no decimals refuses the separator") << br << 0 << "0" << 0 << -1 << ",." << "0" << -1 << 2;
    QTest::newRow("minus at the start") << br << 2 << "150" << 0 << 0 << "-" << "-150" << 1 << 0;
    // The sign goes to the front wherever the caret is, and the caret moves along with its digit,
    // here from 2 to 3.
    QTest::newRow("minus in the middle") << br << 2 << "150" << 2 << 0 << "-" << "-150" << 3 << 0;
    QTest::newRow("minus at the end") << br << 2 << "150" << 3 << 0 << "-" << "-150" << 4 << 0;
    // The second minus takes the sign away again and the caret returns from 2 to 1.
    QTest::newRow("minus twice") << br << 2 << "150" << 1 << 0 << "--" << "150" << 1 << 0;
    QTest::newRow("minus replaces the whole text") << br << 2 << "150" << 0 << -1 << "-5" << "-5" << 2 << 0;
    QTest::newRow("minus starts an empty text") << br << 2 << "" << 0 << 0 << "-5" << "-5" << 2 << 0;
    // Zero takes no sign, but the key is ignored without a beep, unlike a refused one.
    QTest::newRow("minus leaves zero alone") << br << 2 << "0,00" << 4 << 0 << "-" << "0,00" << 4 << 0;
    // With the caret ahead of the minus neither a digit nor a separator may go in: two beeps.
    QTest::newRow("nothing before the sign") << br << 2 << "-150" << 0 << 0 << "7," << "-150" << 0 << 2;
    // Four keys, four beeps: a letter, a blank, a plus and Ctrl+A, which does not select all here.
    QTest::newRow("other characters") << br << 2 << "150" << 3 << 0 << "a +\x01" << "150" << 3 << 4;
    QTest::newRow("Ctrl+X cuts") << br << 2 << "150" << 0 << 2 << "\x18" << "0" << 0 << 0;
    // The clipboard holds "9", put there by typing(), so pasting acts like typing that digit. The
    // next row refuses it for the same reason as a typed one.
    QTest::newRow("Ctrl+V pastes") << br << 2 << "12" << 2 << 0 << "\x16" << "129" << 3 << 0;
    QTest::newRow("Ctrl+V with decimals full at the end")
        << br << 2 << "1,25" << 4 << 0 << "\x16" << "1,25" << 4 << 1;
    // clang-format on
}

// Real key presses on the shown widget; the pure filter the fuzzer drives must come to the same text.
void TestNumEdit::typing()
{
    QFETCH(QString, locale);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(int, beeps);

    QLocale::setDefault(QLocale(locale));
    QGuiApplication::clipboard()->setText(QStringLiteral("9"));
    Form form;
    form.edit->setDecimals(decimals);
    QVERIFY(form.show());
    form.edit->setFocus(Qt::TabFocusReason);
    QVERIFY(form.edit->hasFocus());
    // The text is set after the focus, because entering the input rewrites its text and selects
    // all of it, which would spoil the starting state.
    form.edit->setText(text);
    if (selectionLength < 0)
        form.edit->selectAll();
    else if (selectionLength > 0)
        form.edit->setSelection(caret, selectionLength);
    else
        form.edit->setCursorPosition(caret);

    // The model starts from the state of the widget and runs before the real keys. Ctrl+X in the
    // widget changes the clipboard, and the model must still find the "9" there.
    KeyFilter::State model = stateOf(form.edit);
    int modelBeeps = 0;
    for (const QChar key : keys) {
        const auto result = KeyFilter::press(model, decimals, TNumEdit::decimalSeparator(), key,
                                             QGuiApplication::clipboard()->text());
        // The comparison adds 1 for each refused key, the counterpart of a beep in the widget.
        modelBeeps += result.outcome == KeyFilter::Outcome::Refused;
        model = result.state;
    }

    type(form.edit, keys);

    QCOMPARE(form.edit->text(), expected);
    if (expectedCaret >= 0) QCOMPARE(form.edit->cursorPosition(), expectedCaret);
    QCOMPARE(form.edit->beeps, beeps);
    QCOMPARE(model.text, expected);
    QCOMPARE(model.caret, form.edit->cursorPosition());
    QCOMPARE(modelBeeps, beeps);
}

void TestNumEdit::leavingChecksTheRange_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leaveBy");  // tab, click, clearFocus or disable
    QTest::addColumn<QString>("notifyBy"); // callback, signal or beep
    QTest::addColumn<bool>("refused");

    // clang-format off
    QTest::newRow("below, tab, callback")    << 1.0 << 10.0 << "0"     << "tab"        << "callback" << true;
    QTest::newRow("below, click, signal")    << 1.0 << 10.0 << "0"     << "click"      << "signal"   << true;
    QTest::newRow("above, clearFocus, beep") << 1.0 << 10.0 << "10,01" << "clearFocus" << "beep"     << true;
    // The limits belong to the range: 10 may leave, while 10,01 above may not.
    QTest::newRow("at the maximum")          << 1.0 << 10.0 << "10"    << "tab"        << "callback" << false;
    QTest::newRow("inside, click")           << 1.0 << 10.0 << "5"     << "click"      << "beep"     << false;
    // Minimum and maximum both 0 mean that nothing is checked, so even -3 leaves.
    QTest::newRow("no range")                << 0.0 << 0.0  << "-3"    << "tab"        << "beep"     << false;
    // A disabled control cannot keep the focus: that leave is not refused.
    QTest::newRow("below, disabled")         << 1.0 << 10.0 << "0"     << "disable"    << "callback" << false;
    // clang-format on
}

void TestNumEdit::leavingChecksTheRange()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, text);
    QFETCH(QString, leaveBy);
    QFETCH(QString, notifyBy);
    QFETCH(bool, refused);

    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    Form form;
    ProbeEdit *edit = form.edit;
    edit->setMinValue(minimum);
    edit->setMaxValue(maximum);
    int callbacks = 0;
    if (notifyBy == u"callback")
        edit->setOnOutOfRange([&](TNumEdit *sender) {
            QCOMPARE(sender, edit);
            ++callbacks;
        });
    // A spy is a listener too, so it only watches where the signal is the way of being told.
    std::unique_ptr<QSignalSpy> outOfRange;
    if (notifyBy == u"signal") outOfRange = std::make_unique<QSignalSpy>(edit, &TNumEdit::outOfRange);
    QSignalSpy exited(edit, &TNumEdit::exited);
    FocusInCounter nextEntered;
    // The neighbour must not receive the focus at all during a refused exit, not even to hand it
    // straight back.
    form.next->installEventFilter(&nextEntered);
    QVERIFY(form.show());
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(text);

    // Kept as a function because a refused case leaves twice in the same way: first with the bad
    // number, then with the corrected one.
    auto leave = [&] {
        if (leaveBy == u"tab")
            QTest::keyClick(edit, Qt::Key_Tab);
        else if (leaveBy == u"click")
            QTest::mouseClick(form.next, Qt::LeftButton);
        else if (leaveBy == u"clearFocus")
            edit->clearFocus();
        else
            edit->setEnabled(false);
    };
    leave();

    if (!refused) {
        QVERIFY(!edit->hasFocus());
        QCOMPARE(exited.count(), 1);
        QCOMPARE(callbacks + edit->beeps, 0);
        return;
    }
    QVERIFY(edit->hasFocus());
    QCOMPARE(nextEntered.count, 0);
    QCOMPARE(exited.count(), 0);
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->selectedText(), text);
    // Only the chosen way of telling is used: the beep is heard only when there is neither a
    // callback nor a listener on the signal.
    QCOMPARE(callbacks, notifyBy == u"callback" ? 1 : 0);
    QCOMPARE(edit->beeps, notifyBy == u"beep" ? 1 : 0);
    if (outOfRange) QCOMPARE(outOfRange->count(), 1);

    // Still a working edit: a corrected number leaves normally.
    type(edit, QStringLiteral("5"));
    leave();
    QVERIFY(!edit->hasFocus());
    QCOMPARE(exited.count(), 1);
}

// Another window (a message box, say) takes the focus for a while: that is no exit.
void TestNumEdit::anotherWindowIsNoExit()
{
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    Form form;
    form.edit->setMinValue(1);
    form.edit->setMaxValue(10);
    QSignalSpy exited(form.edit, &TNumEdit::exited);
    QVERIFY(form.show());
    form.edit->setFocus();
    // Below the minimum on purpose: if losing the focus to another window counted as leaving, this
    // number would be refused and heard as a beep.
    form.edit->setText(QStringLiteral("0"));
    // Clears the selection. If coming back counted as entering, the text would be selected again
    // and rewritten as "0,00", and the last checks would fail.
    form.edit->setCursorPosition(1);

    {
        // Lives only in this block, so it is gone before the first window is activated again.
        QLineEdit other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!form.edit->hasFocus());
    }
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));

    QVERIFY(form.edit->hasFocus());
    QCOMPARE(form.edit->beeps, 0);
    QCOMPARE(exited.count(), 0);
    QCOMPARE(form.edit->text(), QStringLiteral("0"));
    QVERIFY(!form.edit->hasSelectedText());
}

void TestNumEdit::enteringRewritesAndSelectsAll()
{
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    Form form;
    QVERIFY(form.show());
    form.next->setFocus();
    form.edit->setText(QStringLiteral("1.234,5"));

    // Shift+Tab goes back to the number. On entry it loses the thousands point and is filled up to
    // two places, the form in which it is typed.
    QTest::keyClick(form.next, Qt::Key_Backtab);
    QVERIFY(form.edit->hasFocus());
    QCOMPARE(form.edit->text(), QStringLiteral("1234,50"));
    QCOMPARE(form.edit->selectedText(), form.edit->text());

    // The first click selects the whole number, the next one places the caret.
    form.next->setFocus();
    const QPoint middle = form.edit->rect().center();
    QTest::mouseClick(form.edit, Qt::LeftButton, {}, middle);
    QVERIFY(form.edit->hasFocus());
    QCOMPARE(form.edit->selectedText(), form.edit->text());
    QTest::mouseClick(form.edit, Qt::LeftButton, {}, middle);
    QVERIFY(!form.edit->hasSelectedText());
}

void TestNumEdit::readsValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // clang-format off
    QTest::newRow("no digits")                << "pt_BR" << "abc"      << 0.0;
    QTest::newRow("grouped")                  << "pt_BR" << "1.234,5"  << 1234.5;
    QTest::newRow("negative")                 << "pt_BR" << "-12,5"    << -12.5;
    // Unlike typing, where a second comma moves the caret, reading skips it: 1,2,3 is 1.23.
    QTest::newRow("second separator skipped") << "pt_BR" << "1,2,3"    << 1.23;
    QTest::newRow("sign alone")               << "pt_BR" << "-"        << 0.0;
    // A minus counts only at the front; inside the number it is passed over, so 12-3 reads as 123.
    QTest::newRow("sign inside")              << "pt_BR" << "12-3"     << 123.0;
    // Reads as 0 although the text contains a 1, because it equals the object name set in
    // readsValue().
    QTest::newRow("the control's name")       << "pt_BR" << "NumEdit1" << 0.0;
    QTest::newRow("en: grouped")              << "en_US" << "1,234.5"  << 1234.5;
    // Four hundred nines are beyond the range of a double. The result stops at the largest finite
    // number and does not become infinity.
    QTest::newRow("too many digits")          << "pt_BR" << QString(400, u'9') << std::numeric_limits<double>::max();
    // clang-format on
}

void TestNumEdit::readsValue()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);

    QLocale::setDefault(QLocale(locale));
    TNumEdit edit;
    edit.setObjectName(QStringLiteral("NumEdit1"));
    edit.setText(text);
    QCOMPARE(edit.value(), expected);
}

void TestNumEdit::writesValue_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no separators") << 2 << 1234567.5 << "1234567,50";
    // Halves go away from zero: 2.5 gives 3, where rounding to the even neighbour would give 2.
    QTest::newRow("rounded") << 0 << 2.5 << "3";
    QTest::newRow("more places") << 3 << 1.25 << "1,250";
    QTest::newRow("negative") << 2 << -0.5 << "-0,50";
    // A value that rounds to zero loses its minus: -0.001 is written "0,00", not "-0,00".
    QTest::newRow("rounds to zero") << 2 << -0.001 << "0,00";
}

// Through the user property, as data-aware code and layouts reach it.
void TestNumEdit::writesValue()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, expected);

    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    Form form;
    form.edit->setProperty("Decimals", decimals);
    const QMetaProperty user = form.edit->metaObject()->userProperty();
    QCOMPARE(user.name(), "Value");
    // Done before the window is shown, so the text has to be written without the focus or a
    // visible widget.
    QVERIFY(user.write(form.edit, value));
    QCOMPARE(form.edit->text(), expected);

    // Decimals rewrite the text from the value; with the focus the new text is selected.
    QVERIFY(form.show());
    form.edit->setFocus();
    form.edit->setDecimals(decimals + 1);
    // The expectation uses the value the edit now reports and not the one of the data row, so
    // rounding by the first write makes no difference. With 1.25 and three places the text goes
    // from "1,250" to "1,2500".
    QCOMPARE(form.edit->text(), numedit::fixedText(form.edit->value(), decimals + 1, u','));
    QCOMPARE(form.edit->selectedText(), form.edit->text());
}

void TestNumEdit::formattedText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("showSeparator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouped") << "pt_BR" << 1234567.5 << 2 << true << "1.234.567,50";
    QTest::newRow("not grouped") << "pt_BR" << 1234567.5 << 2 << false << "1234567,50";
    QTest::newRow("en: grouped") << "en_US" << 1234567.5 << 2 << true << "1,234,567.50";
    // Six digits make two full groups, and no point may appear between the sign and the first.
    QTest::newRow("negative grouped") << "pt_BR" << -123456.0 << 0 << true << "-123.456";
    QTest::newRow("three digits") << "pt_BR" << 999.0 << 0 << true << "999";
    // 0.125 is exact in binary, so this is a true half and goes up to 0,13.
    QTest::newRow("rounds half up") << "pt_BR" << 0.125 << 2 << true << "0,13";
    QTest::newRow("rounds to zero") << "pt_BR" << -0.001 << 2 << true << "0,00";
}

void TestNumEdit::formattedText()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, showSeparator);
    QFETCH(QString, expected);

    QLocale::setDefault(QLocale(locale));
    TNumEdit edit;
    edit.setDecimals(decimals);
    edit.setShowSeparator(showSeparator);
    edit.setValue(value);
    // The grouped text is only for display; text() holds the number without thousands separators,
    // as writesValue() checks.
    QCOMPARE(edit.formattedText(), expected);
}

void TestNumEdit::painting_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<int>("qtAlignment");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("focused");

    QTest::newRow("right") << "Right" << int(Qt::AlignRight) << true << false;
    QTest::newRow("left") << "Left" << int(Qt::AlignLeft) << true << false;
    QTest::newRow("centre, disabled") << "Center" << int(Qt::AlignHCenter) << false << false;
    QTest::newRow("focused paints the typed text") << "Left" << int(Qt::AlignLeft) << true << true;
}

// Grabs the widget and finds where the text went, how wide it is and how dark.
void TestNumEdit::painting()
{
    QFETCH(QString, alignment);
    QFETCH(int, qtAlignment);
    QFETCH(bool, enabled);
    QFETCH(bool, focused);

    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    Form form;
    TNumEdit *edit = form.edit;
    // Set by name from a text. setProperty() returns false if the property does not exist or does
    // not take the value.
    QVERIFY(edit->setProperty("Alignment", alignment)); // as a layout sets it
    QCOMPARE(int(edit->alignment() & Qt::AlignHorizontal_Mask), qtAlignment);
    edit->setValue(1234567.5);
    edit->setEnabled(enabled);
    QVERIFY(form.show());
    QString shown = QStringLiteral("1.234.567,50");
    if (focused) {
        edit->setFocus();
        // Set after the focus, since entering would rewrite it as "1234567,50". What is typed must
        // be painted as it is, without grouping.
        edit->setText(QStringLiteral("1234567,5"));
        // Removes the selection, whose highlight would be taken for ink.
        edit->setCursorPosition(0);
        shown = edit->text();
    } else {
        // Makes sure the edit does not have the focus, because only then is the grouped form
        // painted.
        form.next->setFocus();
    }

    const QImage image = edit->grab().toImage();
    QVERIFY(!image.isNull());
    const Ink ink = inkOf(image, edit->palette().color(QPalette::Base));
    QVERIFY(ink.left >= 0);

    const int width = image.width();
    // The width of the expected text, compared with the painted one, tells the grouped form from
    // the typed one without reading the letters.
    const int textWidth = edit->fontMetrics().horizontalAdvance(shown);
    // The caret may add a column at either end of the typed text.
    QVERIFY2(std::abs((ink.right - ink.left + 1) - textWidth) <= 4,
             qPrintable(QStringLiteral("ink %1..%2, text %3").arg(ink.left).arg(ink.right).arg(textWidth)));
    // In an edit 300 pixels wide, text on the left must start before 50, text on the right must
    // end after 250, and the middle of centred text must lie within 4 of 150.
    if (qtAlignment == Qt::AlignLeft)
        QVERIFY(ink.left < width / 6);
    else if (qtAlignment == Qt::AlignRight)
        QVERIFY(ink.right > width * 5 / 6);
    else
        QVERIFY(std::abs((ink.left + ink.right) / 2 - width / 2) <= 4);

    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    // Smoothing can keep thin strokes from reaching the full text colour, hence the tolerance of
    // 40 grey levels. The colour comes from the disabled group when the edit is disabled.
    QVERIFY(std::abs(ink.darkest - qGray(edit->palette().color(group, QPalette::Text).rgb())) <= 40);
}

QTEST_MAIN(TestNumEdit)
#include "test_numedit.moc"
