// The modal life of a form: however it is closed or hidden, the modal call ends. The keys of its
// buttons: one meant for a disabled button types nothing.

#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

namespace {

enum class Ending {
    HiddenInShowHandler,
    ResultSetInShowHandler,
    ClosedByAnEventTheShowLetsThrough, // a show handler that processes events, as a screen does before its
                                       // queries
    ClosedFromTheLoop,
};

// A form whose show handler ends the modal call in one of the ways above.
class EndingForm : public ui::Form
{
public:
    Ending ending = Ending::ClosedFromTheLoop;
    int shows = 0;

protected:
    void formShow() override
    {
        ++shows;
        switch (ending) {
        case Ending::HiddenInShowHandler:
            hide();
            break;
        case Ending::ResultSetInShowHandler:
            setModalResult(ui::mrOk);
            break;
        case Ending::ClosedByAnEventTheShowLetsThrough:
            QCoreApplication::processEvents();
            break;
        case Ending::ClosedFromTheLoop:
            break;
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Ending)

class FormTest : public QObject
{
    Q_OBJECT
private slots:
    void modalCallEndsHoweverTheFormGoes_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("result");
        QTest::newRow("hidden in its show handler") << Ending::HiddenInShowHandler << int(ui::mrCancel);
        QTest::newRow("result set in its show handler") << Ending::ResultSetInShowHandler << int(ui::mrOk);
        QTest::newRow("closed by an event while it shows")
            << Ending::ClosedByAnEventTheShowLetsThrough << int(ui::mrCancel);
        QTest::newRow("closed from its loop") << Ending::ClosedFromTheLoop << int(ui::mrCancel);
    }

    void modalCallEndsHoweverTheFormGoes()
    {
        QFETCH(Ending, ending);
        QFETCH(int, result);
        EndingForm form;
        form.ending = ending;
        // Posted before the call: delivered by the first events processed after it starts.
        QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);

        // A form left hidden while its loop runs would never return. The watch ticks once per pass
        // of the loop: hidden on one tick is a quit about to take effect, hidden on the next one is
        // a loop that missed it. Then it records that and ends the loop, so the test fails instead
        // of hanging.
        const int outerLevel = QThread::currentThread()->loopLevel();
        bool stuck = false;
        int hiddenTicks = 0;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, &form, [&] {
            const bool hiddenInLoop = QThread::currentThread()->loopLevel() > outerLevel && !form.isVisible();
            hiddenTicks = hiddenInLoop ? hiddenTicks + 1 : 0;
            if (hiddenTicks >= 2) {
                stuck = true;
                form.show();
                form.close();
            }
        });
        watch.start();

        QCOMPARE(form.showModal(), result);
        watch.stop();
        QVERIFY(!stuck);
        QVERIFY(!form.isVisible());
        QVERIFY2(!form.windowHandle() || !form.windowHandle()->isVisible(), "its window is still on screen");
        QCOMPARE(form.shows, 1);
        QVERIFY(QGuiApplication::modalWindow() == nullptr);
    }

    // Alt with a button's underlined letter clicks it while it is enabled; while it is disabled the key
    // types nothing into the field that has the focus, nor does an Alt key that no button takes. The
    // letter alone is typed.
    void aKeyMeantForADisabledButtonTypesNothing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("enabled, line") << true << false;
        QTest::newRow("disabled, line") << false << false;
        QTest::newRow("disabled, text") << false << true;
    }

    void aKeyMeantForADisabledButtonTypesNothing()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, multiLine);
        ui::Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *grava = new QToolButton;
        grava->setText(QStringLiteral("&Grava"));
        grava->setEnabled(enabled);
        grava->setFocusPolicy(Qt::NoFocus); // as a toolbar's speed button
        layout->addWidget(grava);
        QWidget *field = multiLine ? static_cast<QWidget *>(new QPlainTextEdit) : new QLineEdit;
        layout->addWidget(field);
        const auto text = [&] {
            return multiLine ? static_cast<QPlainTextEdit *>(field)->toPlainText()
                             : static_cast<QLineEdit *>(field)->text();
        };
        int clicks = 0;
        connect(grava, &QToolButton::clicked, &form, [&] { ++clicks; });
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        QTest::keyClick(field, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_7, Qt::AltModifier);
        QCOMPARE(text(), QString());
        if (enabled) QTRY_COMPARE(clicks, 1); // a button's key clicks it after showing it pressed
        QCOMPARE(clicks, enabled ? 1 : 0);
        QTest::keyClicks(field, QStringLiteral("g7"));
        QCOMPARE(text(), QStringLiteral("g7"));
    }
};

QTEST_MAIN(FormTest)
#include "test_ui_core_form.moc"
