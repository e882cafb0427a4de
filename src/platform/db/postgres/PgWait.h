#pragma once

#include <functional>
#include <QString>

struct pg_conn;
struct pg_result;

namespace db::postgres {

// Every wait of a session on its server has a bound: libpq's calls that block until the server
// answers are replaced by sending, then waiting on the session's socket here.

// Opens a session whose own waits are bounded: the connection's (connect_timeout) and a peer that
// dies without a word (TCP keepalives, tcp_user_timeout), unless the connection string says otherwise.
pg_conn *connectBounded(const QString &conninfo);

// Why a connection could not be made: a server that did not answer within the connection's bound in
// Portuguese, naming it; otherwise libpq's words.
QString connectFailure(const pg_conn *conn);

// The server as its users know it: "HOST:PORT", or the local socket's folder.
QString serverName(const pg_conn *conn);

// How the wait for one statement's answer went.
struct AnswerWait
{
    enum End {
        Answered,  // the server answered (an error included)
        Cancelled, // the user chose Cancelar: the statement was cancelled on the server
        TimedOut,  // past the bound: the statement was cancelled on the server
    } end = Answered;
    // The server did not even take the cancel: the session was cut from here (it is lost now).
    bool abandoned = false;
    int boundMs = 0;
};

// Waits until the next answer of what was sent can be read without blocking. Past kSlowAnswerMs the
// installed ServerWaitUi is told (it may cancel); past boundMs the statement is cancelled. A cancel
// that the server does not take within a few seconds cuts the session.
void awaitAnswer(pg_conn *conn, AnswerWait &wait);

// Sends with `send` (a PQsend... call), then reads every result as PQexec does: the last, or the
// first failure. nullptr when nothing could be sent.
pg_result *execBounded(pg_conn *conn, const std::function<int(pg_conn *)> &send, AnswerWait &wait);

// Opens the session again on the same handle with the parameters it was opened with (the password
// stays libpq's), trying for up to boundMs while the server restarts. False when the bound passed
// or the user cancelled (`*cancelled`).
bool reconnect(pg_conn *conn, int boundMs, bool *cancelled);

// The sentence the user reads when a statement ended with the wait's cancel; empty when it did not.
QString cancelMessage(const pg_conn *conn, const AnswerWait &wait);

// Why the server ended a session, in Portuguese where the reason is a known one (a restart, a
// shutdown, the administrator), otherwise in the server's own words. `restarted`: the session came
// back on a server that started since.
QString lossReasonText(const pg_conn *conn, const pg_result *result, bool restarted);
// What the user reads of a session that is lost for good, and of one that came back.
QString lostSessionMessage(const QString &reason);
QString restoredSessionMessage(const QString &reason, bool retried);

} // namespace db::postgres
