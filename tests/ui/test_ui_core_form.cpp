// The modal life of a form: however it is closed or hidden, the modal call ends.

#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtTest>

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
};

QTEST_MAIN(FormTest)
#include "test_ui_core_form.moc"
