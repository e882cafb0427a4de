#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

enum class MessageIcon { Warning, Error, Information, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, ContinueCancel };

// The answer codes of message boxes and modal forms, as the forms compare them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrContinue = 11;

// Shows a modal message box with Portuguese buttons and returns the answer code. An empty title takes
// the icon's own ("Atenção", "Erro", "Informação", "Confirmação").
int showMessage(const QString &text, MessageIcon icon, Buttons buttons, const QString &title = {});

void warning(const QString &text);
void error(const QString &text);
void information(const QString &text);
// A question with Yes/No (or Yes/No/Cancel): returns Yes, No or Cancel.
int confirm(const QString &text, bool withCancel = false);
// Information the user should have before going on, with "Continuar" and "Cancelar": whether to go on.
bool continueAfter(const QString &text);

// The title a box of this icon gets when the caller gives none, and the captions of a button set, both
// in the active language.
QString defaultTitle(MessageIcon icon);
QStringList buttonCaptions(Buttons buttons);

struct RecordedMessage
{
    MessageIcon icon;
    QString text;
    QString title;
    QStringList buttons; // captions as the user would read them
    Buttons buttonSet = Buttons::Ok;
};

// While alive, every box is recorded and answered here instead of being shown, so tests can assert
// on the exact text the user would read. Responders nest: the innermost one answers.
class MessageResponder
{
public:
    using Answer = std::function<int(const RecordedMessage &)>;

    // Without an answer callback, Ok boxes answer Ok and questions answer Yes.
    explicit MessageResponder(Answer answer = {});
    ~MessageResponder();
    MessageResponder(const MessageResponder &) = delete;
    MessageResponder &operator=(const MessageResponder &) = delete;

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    const QList<RecordedMessage> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

    static MessageResponder *current();
    int respond(const RecordedMessage &message);

private:
    Answer m_answer;
    QList<RecordedMessage> m_messages;
};

} // namespace ui
