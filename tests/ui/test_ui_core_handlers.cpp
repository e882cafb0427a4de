// The handler wrapper, the exception hook, the message service and the application object.

#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace ui;

// Checks how messages and handler failures reach the user, mostly without a real box on screen: a
// MessageResponder alive in the test's scope records what would be shown and supplies the answer.
// An exception thrown in a handler passes through runHandler or connectHandler to the
// application's exception hook if one is set, and otherwise becomes an error message. A responder
// must exist before the call it is to catch; the test of the real QMessageBox creates none for
// that reason. The Application object is shared between tests, so the hook is removed after each
// of them.
Q_DECLARE_METATYPE(ui::MessageIcon)

namespace {

// A form-like receiver whose handlers are member functions, as the forms write them.
class Receiver : public QObject
{
public:
    int clicks = 0;
    QList<int> values;
    void B_NovoClick() { ++clicks; }
    void valorChange(int v) { values << v; }
    // A handler that fails. Qt does not support exceptions passing through its signal delivery, so
    // this one has to be caught between the slot and the signal, which connectHandler does.
    void B_ExcluiClick() { throw db::Error(QStringLiteral("Registro em uso.")); }
};

} // namespace

class HandlersTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void messageBoxes_data();
    void messageBoxes();
    void answersComeFromTheInnermostResponder();
    void realBoxShowsPortugueseButtonsAndReturnsTheAnswer_data();
    void realBoxShowsPortugueseButtonsAndReturnsTheAnswer();

    void exceptionsFromHandlers_data();
    void exceptionsFromHandlers();
    void hookReceivesSenderAndMessage();
    void failingHookIsReportedWithAPlainBox();
    void connectedHandlersTakeTheSignalArgumentsOrNone();

    void applicationOwnsAdoptedForms();
};

// Qt Test runs this after every test and data row, failed ones included. The hooks set here
// capture locals of their test by reference, so one left installed would write to dead variables
// in the next test.
void HandlersTest::cleanup()
{
    Application::instance().clearExceptionHook();
}

// The kind column selects the call made in messageBoxes(). The answer is taken from the call only
// for the two confirm rows; the others keep the mrOk the local starts with.
void HandlersTest::messageBoxes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("defaultAnswer");
    // The ampersand marks the underlined letter and is part of the recorded button text, so the
    // comparison covers the shortcut keys too.
    const QStringList yesNo{"&Sim", "&Não"};
    QTest::newRow("warning") << 0 << MessageIcon::Warning << "Atenção" << QStringList{"OK"} << mrOk;
    QTest::newRow("error") << 1 << MessageIcon::Error << "Erro" << QStringList{"OK"} << mrOk;
    QTest::newRow("information") << 2 << MessageIcon::Information << "Informação" << QStringList{"OK"}
                                 << mrOk;
    QTest::newRow("confirm") << 3 << MessageIcon::Question << "Confirmação" << yesNo << mrYes;
    QTest::newRow("confirm with cancel")
        << 4 << MessageIcon::Question << "Confirmação" << (yesNo + QStringList{"&Cancelar"}) << mrYes;
}

void HandlersTest::messageBoxes()
{
    QFETCH(int, kind);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(int, defaultAnswer);
    // Built without an answer function, so confirm gets the responder's default answer, which is
    // mrYes with or without a cancel button.
    MessageResponder responder;
    const QString text = QStringLiteral("ATENÇÃO! Informe o código do equipamento.");
    int answer = mrOk;
    switch (kind) {
    case 0:
        warning(text);
        break;
    case 1:
        error(text);
        break;
    case 2:
        information(text);
        break;
    case 3:
        answer = confirm(text);
        break;
    case 4:
        answer = confirm(text, true);
        break;
    }
    QCOMPARE(answer, defaultAnswer);
    QCOMPARE(responder.messages().size(), 1);
    const RecordedMessage &m = responder.messages().first();
    QCOMPARE(m.icon, icon);
    QCOMPARE(m.text, text);
    QCOMPARE(m.title, title);
    QCOMPARE(m.buttons, buttons);
    responder.clear();
    QVERIFY(responder.messages().isEmpty());
}

void HandlersTest::answersComeFromTheInnermostResponder()
{
    // Answers No to everything, so a Yes or a Cancel further down can only come from the inner
    // responder.
    MessageResponder outer([](const RecordedMessage &) { return mrNo; });
    QCOMPARE(confirm(QStringLiteral("Deseja excluir registro?")), mrNo);
    {
        // Tells the two questions apart by their buttons: three when confirm is called with
        // cancel, answered mrCancel, and two otherwise, answered mrYes.
        MessageResponder inner(
            [](const RecordedMessage &m) { return m.buttons.size() == 3 ? mrCancel : mrYes; });
        QCOMPARE(confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), true), mrCancel);
        QCOMPARE(confirm(QStringLiteral("Deseja excluir registro?")), mrYes);
        QCOMPARE(inner.messages().size(), 2);
    }
    // The inner responder ended with its block, so the outer one answers again. It has recorded
    // two of the four questions asked so far; the two put to the inner one never reached it.
    QCOMPARE(confirm(QStringLiteral("Deseja excluir registro?")), mrNo);
    QCOMPARE(outer.texts(), (QStringList{"Deseja excluir registro?", "Deseja excluir registro?"}));
    // The answer comes back as the responder gave it, mrNo, even though the box has only an OK
    // button. A title passed in replaces the one the icon would give.
    QCOMPARE(showMessage(QStringLiteral("x"), MessageIcon::Warning, Buttons::Ok, QStringLiteral("Título")),
             mrNo);
    QCOMPARE(outer.messages().last().title, QStringLiteral("Título"));
}

void HandlersTest::realBoxShowsPortugueseButtonsAndReturnsTheAnswer_data()
{
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("expected");
    QTest::newRow("yes") << false << "&Sim" << mrYes;
    QTest::newRow("no") << false << "&Não" << mrNo;
    QTest::newRow("cancel") << true << "&Cancelar" << mrCancel;
    // Escape must always yield an answer the caller can act on: Cancel where that button exists,
    // No where it does not.
    QTest::newRow("escape without cancel") << false << "<Esc>" << mrNo;
    QTest::newRow("escape with cancel") << true << "<Esc>" << mrCancel;
}

void HandlersTest::realBoxShowsPortugueseButtonsAndReturnsTheAnswer()
{
    QFETCH(bool, withCancel);
    QFETCH(QString, click);
    QFETCH(int, expected);
    QStringList seen;
    QString seenTitle;
    bool modal = false;
    // Queued before confirm is called, because confirm blocks in the box's own event loop. The
    // timer fires inside that loop, once the box is the active modal widget, and has to end it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Title, modality and button texts are copied out while the box is open; they are compared
        // only after confirm has returned.
        seenTitle = box->windowTitle();
        modal = box->windowModality() == Qt::ApplicationModal && box->icon() == QMessageBox::Question;
        for (QAbstractButton *b : box->buttons())
            seen << b->text();
        if (click == QLatin1String("<Esc>")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *b : box->buttons())
            if (b->text() == click) b->click();
    });
    QCOMPARE(confirm(QStringLiteral("Deseja excluir registro?"), withCancel), expected);
    QCOMPARE(seenTitle, QStringLiteral("Confirmação"));
    QVERIFY(modal);
    // The order of the buttons in a message box depends on the platform, so both lists are sorted
    // before they are compared.
    seen.sort();
    QStringList wanted{"&Sim", "&Não"};
    if (withCancel) wanted << "&Cancelar";
    wanted.sort();
    QCOMPARE(seen, wanted);
}

void HandlersTest::exceptionsFromHandlers_data()
{
    QTest::addColumn<int>("thrown");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("abort is silent") << 0 << QStringList{};
    QTest::newRow("database error") << 1 << QStringList{"ORA-00001: restrição exclusiva violada"};
    QTest::newRow("other exception") << 2 << QStringList{"falha de leitura"};
    QTest::newRow("anything else") << 3 << QStringList{"Erro desconhecido."};
    QTest::newRow("no exception") << 4 << QStringList{};
}

void HandlersTest::exceptionsFromHandlers()
{
    QFETCH(int, thrown);
    QFETCH(QStringList, boxes);
    MessageResponder responder;
    QObject sender;
    // Only row 4 matches no case, so its handler returns normally and runHandler gives true; for
    // every exception, the silent one included, it gives false.
    const bool finished = runHandler(&sender, [thrown] {
        switch (thrown) {
        case 0:
            // Leaves by throwing, so control does not fall into the next case. If it returned, row
            // 0 would show the database error instead of nothing.
            abortSilently();
        case 1:
            // The second argument, the statement text, must not appear in the box: the expected
            // text is the first argument alone.
            throw db::Error(QStringLiteral("ORA-00001: restrição exclusiva violada"),
                            QStringLiteral("INSERT ..."));
        case 2:
            throw std::runtime_error("falha de leitura");
        case 3:
            // Not derived from std::exception, so there is no message to read and a fixed text is
            // shown.
            throw 42;
        }
    });
    QCOMPARE(finished, thrown == 4);
    QCOMPARE(responder.texts(), boxes);
    for (const RecordedMessage &m : responder.messages()) {
        QCOMPARE(m.icon, MessageIcon::Error);
        QCOMPARE(m.buttons, QStringList{"OK"});
    }
}

void HandlersTest::hookReceivesSenderAndMessage()
{
    MessageResponder responder;
    QList<QPair<QObject *, QString>> calls;
    Application::instance().setExceptionHook([&](QObject *sender, const std::exception &e) {
        // The exception is passed by reference and lives only while it is handled, so its text is
        // kept rather than the exception.
        calls.append({sender, Application::messageOf(e)});
    });
    QVERIFY(Application::instance().hasExceptionHook());
    QPushButton button;
    Receiver receiver;
    connectHandler(&button, &QPushButton::clicked, &receiver, &Receiver::B_ExcluiClick);
    button.click();
    // A silent abort does not reach the hook either, so the count below stays at 1 from the button
    // click.
    runHandler(&receiver, [] { throw db::Abort(); });
    QCOMPARE(calls.size(), 1);
    // The sender is the object that emitted the signal, not the receiver whose member function
    // threw.
    QCOMPARE(calls[0].first, &button);
    QCOMPARE(calls[0].second, QStringLiteral("Registro em uso."));
    QVERIFY(responder.messages().isEmpty());

    Application::instance().clearExceptionHook();
    button.click();
    QCOMPARE(responder.texts(), QStringList{"Registro em uso."});
}

void HandlersTest::failingHookIsReportedWithAPlainBox()
{
    MessageResponder responder;
    int calls = 0;
    // The first call fails with an ordinary error, whose text is then shown in place of
    // "primeiro". The second ends in a silent abort, so "segundo" brings no box at all: two calls,
    // one message.
    Application::instance().setExceptionHook([&](QObject *, const std::exception &) {
        if (++calls == 1) throw std::runtime_error("o formulário de erro falhou");
        throw db::Abort();
    });
    QObject sender;
    QVERIFY(!runHandler(&sender, [] { throw db::Error(QStringLiteral("primeiro")); }));
    QVERIFY(!runHandler(&sender, [] { throw db::Error(QStringLiteral("segundo")); }));
    QCOMPARE(calls, 2);
    QCOMPARE(responder.texts(), QStringList{"o formulário de erro falhou"});
}

void HandlersTest::connectedHandlersTakeTheSignalArgumentsOrNone()
{
    MessageResponder responder;
    Receiver receiver;
    QSpinBox spin;
    QPushButton button;
    int lambdaCalls = 0;
    int lastValue = -1;
    // clicked carries a bool and this handler takes no argument; connectHandler accepts both that
    // and handlers taking the value.
    connectHandler(&button, &QPushButton::clicked, &receiver, &Receiver::B_NovoClick);
    connectHandler(&spin, &QSpinBox::valueChanged, &receiver, &Receiver::valorChange);
    connectHandler(&spin, &QSpinBox::valueChanged, &receiver, [&] { ++lambdaCalls; });
    connectHandler(&spin, &QSpinBox::valueChanged, &receiver, [&](int v) {
        lastValue = v;
        // The value is stored before the throw, so lastValue ends at 3 while that same call
        // produces the one error message.
        if (v == 3) throw db::Error(QStringLiteral("Valor inválido."));
    });
    button.click();
    // The spin box starts at 0 and signals only real changes, so 2 and then 3 give exactly two
    // calls per handler.
    spin.setValue(2);
    spin.setValue(3);
    QCOMPARE(receiver.clicks, 1);
    QCOMPARE(receiver.values, (QList<int>{2, 3}));
    QCOMPARE(lambdaCalls, 2);
    QCOMPARE(lastValue, 3);
    QCOMPARE(responder.texts(), QStringList{"Valor inválido."});

    // The connection ends with its context.
    auto context = std::make_unique<QObject>();
    int late = 0;
    connectHandler(&button, &QPushButton::clicked, context.get(), [&] { ++late; });
    context.reset();
    button.click();
    QCOMPARE(late, 0);
}

void HandlersTest::applicationOwnsAdoptedForms()
{
    // Earlier tests, and cleanup() after them, have already created the instance. Destroying it
    // gives a fresh one with no main window and no forms.
    Application::destroyInstance();
    QVERIFY(!Application::exists());
    Application &app = Application::instance();
    QVERIFY(!app.hasMainWindow());
    // A QPointer becomes null when its widget is deleted, which is how the end of the test sees
    // that the forms went with the application object.
    QPointer<QWidget> form = app.createForm<QWidget>();
    auto visible = std::make_unique<QWidget>();
    visible->show();
    app.adopt(visible.get());
    QPointer<QWidget> shown = visible.release(); // owned by the application object now
    QVERIFY(app.hasMainWindow());
    QCOMPARE(form->parentWidget(), app.mainWindow());
    QVERIFY(form->isWindow());
    // Giving a widget a new parent normally hides it in Qt and can make it a child area. An
    // adopted form has to stay a visible window of its own, while the main window that owns it
    // stays hidden.
    QVERIFY(shown->isWindow() && shown->isVisible());
    QVERIFY(!app.mainWindow()->isVisible());
    QCOMPARE(app.forms().size(), 2);
    Application::destroyInstance();
    QVERIFY(form.isNull());
    QVERIFY(shown.isNull());
}

QTEST_MAIN(HandlersTest)
#include "test_ui_core_handlers.moc"
