#pragma once

#include <QString>

namespace db {

// How long the layer waits on a database server before it gives up: for a statement's answer (the
// statement is then cancelled on the server) and for a lost session to come back. Taken from the
// environment variable ORDEMSERVICO_SERVER_TIMEOUT (seconds) unless a program sets it; 30 s otherwise.
inline constexpr int kDefaultServerTimeoutMs = 30000;
int serverTimeoutMs();
void setServerTimeoutMs(int milliseconds);
// How long an answer is awaited before the user is told that the server is slow.
inline constexpr int kSlowAnswerMs = 1000;

// What the user sees while the layer waits on a server, installed by the user interface. Without
// one (a command line, a print without a screen) the waits are silent and end only with their bound.
class ServerWaitUi
{
public:
    enum class Reason {
        SlowAnswer,   // a statement has waited past kSlowAnswerMs
        Reconnecting, // a lost session is being opened again
    };
    virtual ~ServerWaitUi() = default;
    // Called over and over while the wait lasts, about every tenth of a second: shows its window on
    // the first call and keeps it responsive. False once the user chose to cancel.
    virtual bool waiting(Reason reason, const QString &server) = 0;
    // The wait is over: the window goes.
    virtual void finished() = 0;
    // A lost session came back and the work goes on: the user reads it once.
    virtual void tell(const QString &text) = 0;
};
void setServerWaitUi(ServerWaitUi *ui);
ServerWaitUi *serverWaitUi();

// Sessions found lost since the process began. The error route tells of a lost session once: later
// failures of the same loss (every paint or focus that touches the dead session) stay quiet.
quint64 sessionLosses();
void countSessionLoss();

} // namespace db
