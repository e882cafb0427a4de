#include "platform/db/postgres/PgWait.h"

#include "platform/db/ServerWait.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <sys/socket.h>
#include <thread>

namespace db::postgres {

namespace {

// How often a shown wait window is given the hand, and how long a server that took a cancel has to
// answer it before the session is cut.
constexpr int kSliceMs = 100;
constexpr int kCancelGraceMs = 5000;
// A reconnection that ends within this time shows no window.
constexpr int kQuietReconnectMs = 300;

// Waits until the socket is readable (or writable), for up to `milliseconds`.
void pollSocket(int socket, bool forWriting, int milliseconds)
{
    if (socket < 0) {
        ::poll(nullptr, 0, std::max(0, milliseconds));
        return;
    }
    pollfd descriptor{socket, short(forWriting ? POLLOUT : POLLIN), 0};
    ::poll(&descriptor, 1, std::max(0, milliseconds));
}

// Asks the server to cancel the session's running statement. libpq's request blocks until the
// server has read it, which a stopped server never does: it runs aside and is waited for a while.
void requestCancel(PGconn *conn, int boundMs)
{
    PGcancel *cancel = PQgetCancel(conn);
    if (!cancel) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([cancel, done] {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
        done->set_value();
    }).detach();
    finished.wait_for(std::chrono::milliseconds(boundMs));
}

// Whether the answer can be read without blocking (or the session is gone, which PQgetResult tells).
bool answerReady(PGconn *conn)
{
    return PQconsumeInput(conn) == 0 || !PQisBusy(conn);
}

// The statement is cancelled on the server; its answer (the cancel's error) is waited for a few
// seconds, then the session is cut so that nothing waits on it any more.
void cancelRunning(PGconn *conn, AnswerWait &wait, AnswerWait::End why, ServerWaitUi *ui, bool shown,
                   const QString &server)
{
    wait.end = why;
    QElapsedTimer grace;
    grace.start();
    requestCancel(conn, kCancelGraceMs);
    while (grace.elapsed() < kCancelGraceMs) {
        if (answerReady(conn)) return;
        if (ui && shown) ui->waiting(ServerWaitUi::Reason::SlowAnswer, server);
        pollSocket(PQsocket(conn), false, kSliceMs);
    }
    wait.abandoned = true;
    ::shutdown(PQsocket(conn), SHUT_RDWR);
    PQconsumeInput(conn); // the session learns it is over
}

} // namespace

pg_conn *connectBounded(const QString &conninfo)
{
    // Listed before the connection string, which overrides any of them.
    const QByteArray expanded = conninfo.toUtf8();
    const char *keywords[] = {
        "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
        "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
    const char *values[] = {"10", "1", "10", "5", "3", "30000", expanded.constData(), nullptr};
    return PQconnectdbParams(keywords, values, 1);
}

QString serverName(const pg_conn *conn)
{
    const QString host = QString::fromUtf8(PQhost(conn));
    const QString port = QString::fromUtf8(PQport(conn));
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return QStringLiteral("local (porta %1)").arg(port.isEmpty() ? QStringLiteral("5432") : port);
    return port.isEmpty() ? host : host + QLatin1Char(':') + port;
}

QString connectFailure(const pg_conn *conn)
{
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (!message.contains(QLatin1String("timeout expired"))) return message;
    int seconds = 0;
    PQconninfoOption *options = PQconninfo(const_cast<pg_conn *>(conn));
    for (PQconninfoOption *option = options; option && option->keyword; ++option)
        if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val) seconds = atoi(option->val);
    PQconninfoFree(options);
    return QStringLiteral("o servidor %1 não respondeu em %2 segundos.")
        .arg(serverName(conn))
        .arg(std::max(seconds, 2)); // libpq waits at least 2 seconds
}

void awaitAnswer(pg_conn *conn, AnswerWait &wait)
{
    if (answerReady(conn)) return;
    if (wait.end != AnswerWait::Answered) {
        // The rest of a cancelled statement's answers (a pipeline's): the server answers at once or not.
        QElapsedTimer grace;
        grace.start();
        while (!answerReady(conn)) {
            if (grace.elapsed() >= kCancelGraceMs) {
                wait.abandoned = true;
                ::shutdown(PQsocket(conn), SHUT_RDWR);
                PQconsumeInput(conn);
                return;
            }
            pollSocket(PQsocket(conn), false, kSliceMs);
        }
        return;
    }
    ServerWaitUi *ui = serverWaitUi();
    bool shown = false;
    const auto hide = qScopeGuard([&] {
        if (shown) ui->finished();
    });
    const int bound = wait.boundMs > 0 ? wait.boundMs : serverTimeoutMs();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (answerReady(conn)) return;
        const qint64 elapsed = timer.elapsed();
        if (elapsed >= bound) {
            cancelRunning(conn, wait, AnswerWait::TimedOut, ui, shown, serverName(conn));
            return;
        }
        if (ui && elapsed >= kSlowAnswerMs) {
            shown = true;
            if (!ui->waiting(ServerWaitUi::Reason::SlowAnswer, serverName(conn))) {
                cancelRunning(conn, wait, AnswerWait::Cancelled, ui, shown, serverName(conn));
                return;
            }
        }
        pollSocket(PQsocket(conn), false, int(std::min<qint64>(bound - elapsed, ui ? kSliceMs : 1000)));
    }
}

pg_result *execBounded(pg_conn *conn, const std::function<int(pg_conn *)> &send, AnswerWait &wait)
{
    if (send(conn) != 1) return PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
    PGresult *kept = nullptr;
    for (;;) {
        awaitAnswer(conn, wait);
        PGresult *next = PQgetResult(conn);
        if (!next) break;
        // As PQexec: the last result, unless one failed before it.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
    }
    return kept ? kept : PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
}

bool reconnect(pg_conn *conn, int boundMs, bool *cancelled)
{
    *cancelled = false;
    ServerWaitUi *ui = serverWaitUi();
    bool shown = false;
    const auto hide = qScopeGuard([&] {
        if (shown) ui->finished();
    });
    const QString server = serverName(conn);
    QElapsedTimer timer;
    timer.start();
    // The window's turn: false when the user gave up.
    auto attend = [&] {
        if (!ui || timer.elapsed() < kQuietReconnectMs) return true;
        shown = true;
        if (ui->waiting(ServerWaitUi::Reason::Reconnecting, server)) return true;
        *cancelled = true;
        return false;
    };
    while (timer.elapsed() < boundMs) {
        if (PQresetStart(conn) == 1) {
            PostgresPollingStatusType status = PGRES_POLLING_WRITING;
            while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
                if (timer.elapsed() >= boundMs || !attend()) return false;
                pollSocket(PQsocket(conn), status == PGRES_POLLING_WRITING, kSliceMs);
                status = PQresetPoll(conn);
            }
            if (status == PGRES_POLLING_OK) return true;
        }
        // Refused, or the server is still starting: tried again shortly.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 250 && timer.elapsed() < boundMs) {
            if (!attend()) return false;
            pollSocket(-1, false, kSliceMs);
        }
    }
    return false;
}

QString cancelMessage(const pg_conn *conn, const AnswerWait &wait)
{
    if (wait.end != AnswerWait::TimedOut) return {};
    const int bound = wait.boundMs > 0 ? wait.boundMs : serverTimeoutMs();
    return QStringLiteral("O servidor de banco de dados %1 não respondeu em %2 segundos: o comando foi "
                          "cancelado e nada foi gravado.")
        .arg(serverName(conn))
        .arg(std::max(1, (bound + 500) / 1000));
}

} // namespace db::postgres

namespace db::postgres {

QString lossReasonText(const pg_conn *conn, const pg_result *result, bool restarted)
{
    if (restarted) return QStringLiteral("o servidor foi reiniciado");
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const char *raw = result ? PQresultErrorMessage(result) : nullptr;
    if (!raw || !*raw) raw = PQerrorMessage(conn);
    QString text = QString::fromUtf8(raw).trimmed();
    // The server's words, which stay the same in any language it speaks, and libpq's.
    static const std::pair<const char *, const char *> known[] = {
        {"terminating connection due to administrator command", "sessão encerrada pelo administrador"},
        {"the database system is shutting down", "o servidor está sendo desligado"},
        {"the database system is starting up", "o servidor está sendo iniciado"},
        {"terminating connection due to unexpected postmaster exit", "o servidor parou inesperadamente"},
        {"terminating connection because of crash of another server process",
         "o servidor foi reiniciado após uma falha"},
        {"terminating connection due to idle-in-transaction timeout",
         "sessão encerrada pelo servidor por inatividade"},
        {"server closed the connection unexpectedly", "o servidor fechou a conexão inesperadamente"},
        {"no connection to the server", "sem conexão com o servidor"},
        {"could not receive data from server", "a comunicação com o servidor foi interrompida"},
        {"could not send data to server", "a comunicação com o servidor foi interrompida"},
    };
    for (const auto &[words, reason] : known)
        if (text.contains(QLatin1String(words))) return QString::fromUtf8(reason);
    if (state == "57P01") return QStringLiteral("sessão encerrada pelo administrador");
    if (state == "57P02" || state == "57P03") return QStringLiteral("o servidor está sendo desligado");
    // Another reason: the first line of the server's message, without the severity.
    static const QRegularExpression severity(QStringLiteral(R"(^(FATAL|ERROR|PANIC):\s*)"));
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    text.remove(severity);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text.size() > 80 ? text.left(77) + QStringLiteral("...") : text;
}

QString lostSessionMessage(const QString &reason)
{
    // Read in the error window's small box and on a command line alike: short, naming no window.
    return QStringLiteral("A conexão com o servidor de banco de dados foi perdida (%1). Nada mais pode ser "
                          "lido ou gravado nesta sessão: entre novamente no programa.")
        .arg(reason);
}

QString restoredSessionMessage(const QString &reason, bool retried)
{
    const QString restored =
        QStringLiteral("A conexão com o servidor de banco de dados foi perdida (%1) e foi restabelecida.")
            .arg(reason);
    if (retried) return restored;
    return restored + QStringLiteral(" A operação em andamento não foi concluída: repita-a.");
}

} // namespace db::postgres
