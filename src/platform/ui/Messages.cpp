/*
 * Puts messages and questions before the user and hands back the chosen answer as an answer code.
 * The helpers for warnings, errors, information and questions funnel into showMessage(), which
 * fills in title and captions and then takes one of two ways: the innermost living
 * MessageResponder answers, or a modal QMessageBox does. Captions, buttons and answer codes are
 * matched by their position in the list from buttonCodes(). The responder stack is a plain static
 * without a lock, so calls belong on the user-interface thread.
 */
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Innermost last. Message boxes only come from the user-interface thread.
std::vector<MessageResponder *> &responders()
{
    // Built at the first call, so a responder constructed during static initialisation finds a
    // ready stack too. The pointers are not owned; a responder takes itself out in its destructor.
    static std::vector<MessageResponder *> stack;
    return stack;
}

// lupdate finds the texts through QT_TRANSLATE_NOOP at each call.
QString tr(const char *text)
{
    return QCoreApplication::translate("ui::Messages", text);
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The order matters to execBox(): the first code becomes the default button and the last the
// Escape button. A new set therefore needs its least committal answer last, in agreement with
// closedAnswer().
QList<int> buttonCodes(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {mrOk};
    case Buttons::YesNo:
        return {mrYes, mrNo};
    case Buttons::YesNoCancel:
        return {mrYes, mrNo, mrCancel};
    case Buttons::ContinueCancel:
        return {mrContinue, mrCancel};
    }
    return {mrOk};
}

// What closing the box without a button means: the least committal answer it offers.
int closedAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return mrOk;
    case Buttons::YesNo:
        return mrNo;
    case Buttons::YesNoCancel:
    case Buttons::ContinueCancel:
        return mrCancel;
    }
    return mrOk;
}

int execBox(const RecordedMessage &message)
{
    // An open modal form comes first as parent, so that the box stays above it; the active window
    // is the second choice, and with neither the box has no parent.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    const QList<int> codes = buttonCodes(message.buttonSet);
    QList<QPushButton *> pushButtons;
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        const QMessageBox::ButtonRole role = code == mrYes                        ? QMessageBox::YesRole
                                             : code == mrNo                       ? QMessageBox::NoRole
                                             : code == mrOk || code == mrContinue ? QMessageBox::AcceptRole
                                                                                  : QMessageBox::RejectRole;
        // Captions and codes both follow buttonCodes(), so index i means the same button in each;
        // value() gives an empty caption rather than failing if the list is shorter.
        pushButtons << box.addButton(message.buttons.value(i), role);
    }
    box.setDefaultButton(pushButtons.first());
    box.setEscapeButton(pushButtons.last());
    box.exec();
    // The clicked button's position leads back to its code: in a YesNoCancel box the second button
    // has index 1, hence mrNo. Escape counts as a click on the last button; closedAnswer() decides
    // only when no known button is found.
    const int index = pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    return index >= 0 ? codes[index] : closedAnswer(message.buttonSet);
}

} // namespace

QString defaultTitle(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return tr(QT_TRANSLATE_NOOP("ui::Messages", "Atenção"));
    case MessageIcon::Error:
        return tr(QT_TRANSLATE_NOOP("ui::Messages", "Erro"));
    case MessageIcon::Information:
        return tr(QT_TRANSLATE_NOOP("ui::Messages", "Informação"));
    case MessageIcon::Question:
        return tr(QT_TRANSLATE_NOOP("ui::Messages", "Confirmação"));
    }
    return {};
}

QStringList buttonCaptions(Buttons buttons)
{
    // The table holds source texts and each call translates them anew, so captions follow a
    // language switch although the table is static.
    static const std::pair<int, const char *> captionOfCode[] = {
        {mrOk, QT_TRANSLATE_NOOP("ui::Messages", "OK")},
        {mrYes, QT_TRANSLATE_NOOP("ui::Messages", "&Sim")},
        {mrNo, QT_TRANSLATE_NOOP("ui::Messages", "&Não")},
        {mrCancel, QT_TRANSLATE_NOOP("ui::Messages", "&Cancelar")},
        {mrContinue, QT_TRANSLATE_NOOP("ui::Messages", "C&ontinuar")},
    };
    QStringList captions;
    for (int code : buttonCodes(buttons))
        for (const auto &[known, caption] : captionOfCode)
            if (known == code) captions << tr(caption);
    return captions;
}

int showMessage(const QString &text, MessageIcon icon, Buttons buttons, const QString &title)
{
    const RecordedMessage message{icon, text, title.isEmpty() ? defaultTitle(icon) : title,
                                  buttonCaptions(buttons), buttons};
    if (MessageResponder *responder = MessageResponder::current()) return responder->respond(message);
    return execBox(message);
}

void warning(const QString &text)
{
    showMessage(text, MessageIcon::Warning, Buttons::Ok);
}

void error(const QString &text)
{
    showMessage(text, MessageIcon::Error, Buttons::Ok);
}

void information(const QString &text)
{
    showMessage(text, MessageIcon::Information, Buttons::Ok);
}

int confirm(const QString &text, bool withCancel)
{
    return showMessage(text, MessageIcon::Question, withCancel ? Buttons::YesNoCancel : Buttons::YesNo);
}

bool continueAfter(const QString &text)
{
    return showMessage(text, MessageIcon::Information, Buttons::ContinueCancel) == mrContinue;
}

// ---------------------------------------------------------------- MessageResponder

MessageResponder::MessageResponder(Answer answer) : m_answer(std::move(answer))
{
    responders().push_back(this);
}

MessageResponder::~MessageResponder()
{
    auto &stack = responders();
    // Erases by identity instead of popping the top, so responders may be destroyed in any order
    // without dropping another's entry.
    std::erase(stack, this);
}

MessageResponder *MessageResponder::current()
{
    const auto &stack = responders();
    return stack.empty() ? nullptr : stack.back();
}

QStringList MessageResponder::texts() const
{
    QStringList result;
    for (const RecordedMessage &m : m_messages)
        result << m.text;
    return result;
}

int MessageResponder::respond(const RecordedMessage &message)
{
    // Recorded before the callback runs, so the callback already finds this message last in
    // messages().
    m_messages << message;
    if (m_answer) return m_answer(message);
    return message.buttonSet == Buttons::Ok ? mrOk : mrYes;
}

} // namespace ui
