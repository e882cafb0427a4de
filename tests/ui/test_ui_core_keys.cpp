// Enter as "next control", driven with real key presses on a small form.

#include "platform/ui/KeyHandling.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <QVBoxLayout>

namespace {

// edtA, edtB (disabled), edtC (hidden), a label, a group of three radio buttons (the second
// checked), chkAtivo, memo, grid, edtD: in this tab order.
class SmallForm : public QWidget
{
public:
    // A widget joins the window's focus chain when it gets its parent, so the order of the add
    // calls is the tab order. The expected targets in the tests depend on it.
    SmallForm()
    {
        auto *layout = new QVBoxLayout(this);
        // Returns the widget with its own type, so the caller can go on to disable, hide or fill
        // it.
        auto add = [&](auto *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
            return w;
        };
        add(new QLineEdit, "edtA");
        add(new QLineEdit, "edtB")->setEnabled(false);
        // Hidden explicitly, so showing the form later does not reveal it.
        add(new QLineEdit, "edtC")->setVisible(false);
        add(new QLabel(QStringLiteral("Placa")), "lblPlaca");
        auto *group = add(new QGroupBox(QStringLiteral("Tipo")), "rgTipo");
        auto *groupLayout = new QVBoxLayout(group);
        for (const char *name : {"rbInterno", "rbExterno", "rbTerceiro"}) {
            auto *radio = new QRadioButton(QLatin1String(name), group);
            radio->setObjectName(QLatin1String(name));
            groupLayout->addWidget(radio);
        }
        // The middle button is checked so that entering the group at the checked one differs from
        // entering it at the first or the last.
        group->findChild<QRadioButton *>(QStringLiteral("rbExterno"))->setChecked(true);
        add(new QCheckBox(QStringLiteral("Ativo")), "chkAtivo");
        add(new QPlainTextEdit, "memo");
        add(new QTableWidget(2, 2), "grid");
        add(new QLineEdit, "edtD");
    }

    // Finds by object name at any depth, so the radio buttons inside the group are reached too. A
    // name not given in the constructor yields null.
    QWidget *w(const QString &name) { return findChild<QWidget *>(name); }
};

} // namespace

class KeysTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterMovesToTheNextControl_data();
    void enterMovesToTheNextControl();
    void groupWithoutCheckedButtonIsEnteredAtItsFirst();
    void predicateDecidesForTheForm();
    void otherWindowsAndKeysAreLeftAlone();

private:
    std::unique_ptr<SmallForm> form;
};

// Runs before every test and data row, so text typed, focus moved or a predicate set in one does
// not carry over. The window must be active before a test starts, since
// QApplication::focusWidget() reports only the focus of the active window.
void KeysTest::init()
{
    form = std::make_unique<SmallForm>();
    new ui::EnterMovesFocus(form.get()); // owned by the form
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void KeysTest::cleanup()
{
    form.reset();
}

void KeysTest::enterMovesToTheNextControl_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // From edtA the chain passes edtB (disabled), edtC (hidden) and the label (takes no focus),
    // then enters the radio group at its checked button, rbExterno.
    QTest::newRow("skips disabled, hidden and unfocusable") << "edtA" << int(Qt::Key_Return) << "rbExterno";
    QTest::newRow("keypad enter too") << "edtA" << int(Qt::Key_Enter) << "rbExterno";
    // rbTerceiro comes next in the chain but belongs to the same group, so it is passed over.
    QTest::newRow("a radio group is one stop") << "rbExterno" << int(Qt::Key_Return) << "chkAtivo";
    QTest::newRow("check box") << "chkAtivo" << int(Qt::Key_Return) << "memo";
    QTest::newRow("memo keeps its Enter") << "memo" << int(Qt::Key_Return) << "memo";
    QTest::newRow("grid keeps its Enter") << "grid" << int(Qt::Key_Return) << "grid";
    QTest::newRow("wraps from the last to the first") << "edtD" << int(Qt::Key_Return) << "edtA";
}

void KeysTest::enterMovesToTheNextControl()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QWidget *start = form->w(from);
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // Unchanged focus alone would also fit a swallowed key; the line break shows that the memo
    // received it.
    if (from == QLatin1String("memo"))
        QCOMPARE(static_cast<QPlainTextEdit *>(start)->toPlainText(), QStringLiteral("\n"));
}

void KeysTest::groupWithoutCheckedButtonIsEnteredAtItsFirst()
{
    auto *checked = static_cast<QRadioButton *>(form->w(QStringLiteral("rbExterno")));
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted for that one step and then restored.
    checked->setAutoExclusive(false);
    checked->setChecked(false);
    checked->setAutoExclusive(true);
    form->w(QStringLiteral("edtA"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rbInterno"));
    // Leaving from the first button skips the other two, checked or not: the group is still one
    // stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chkAtivo"));
}

void KeysTest::predicateDecidesForTheForm()
{
    auto *filter = form->findChild<ui::EnterMovesFocus *>();
    // The predicate replaces the default choice of controls in both directions: edtA, which
    // normally passes Enter on, now keeps it, and the memo, which normally keeps it, now passes it
    // on.
    filter->setPredicate([](QWidget *focused) { return focused->objectName() != QLatin1String("edtA"); });
    auto *edtA = static_cast<QLineEdit *>(form->w(QStringLiteral("edtA")));
    QSignalSpy returns(edtA, &QLineEdit::returnPressed);
    edtA->setFocus();
    QTest::keyClick(edtA, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edtA);
    // The key was not swallowed: the line edit got it and sent its own signal.
    QCOMPARE(returns.count(), 1);

    QWidget *memo = form->w(QStringLiteral("memo"));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("grid"));
    // Enter that moves the focus must not reach the memo as well, or it would leave a line break
    // behind.
    QVERIFY(static_cast<QPlainTextEdit *>(memo)->toPlainText().isEmpty());
}

void KeysTest::otherWindowsAndKeysAreLeftAlone()
{
    auto *edtA = static_cast<QLineEdit *>(form->w(QStringLiteral("edtA")));
    edtA->setFocus();
    QTest::keyClicks(edtA, QStringLiteral("ab"));
    QCOMPARE(edtA->text(), QStringLiteral("ab"));
    QCOMPARE(QApplication::focusWidget(), edtA);

    // A second window without the filter keeps Enter in its line edit.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    // Gives the focus somewhere to go, so that its staying on the first field means something. The
    // form with the filter still exists while this window is active.
    auto *next = new QLineEdit(&other);
    other.setLayout(new QVBoxLayout);
    other.layout()->addWidget(edit);
    other.layout()->addWidget(next);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit);
}

// Supplies a main function with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(KeysTest)
#include "test_ui_core_keys.moc"
