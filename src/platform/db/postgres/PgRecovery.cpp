// A session lost and opened again: what PgConnection keeps of a session to set it up anew.
#include "platform/db/Error.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/ServerWait.h"

#include <algorithm>
#include <libpq-fe.h>
#include <QScopeGuard>
#include <utility>

namespace db::postgres {

namespace {

using Result = PgConnection::Result;

Result sent(PGconn *conn, const std::function<int(PGconn *)> &send)
{
    AnswerWait wait;
    return Result(execBounded(conn, send, wait), &PQclear);
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

} // namespace

void PgConnection::rememberSession()
{
    static const QByteArray sql = serverStatement(QStringLiteral("SessionSettings")).toUtf8();
    const Result result = sent(m_conn, [](PGconn *c) { return PQsendQuery(c, sql.constData()); });
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        raise(QStringLiteral("Não foi possível ler a sessão do banco de dados: %1")
                  .arg(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()),
              {}, Error::Kind::Connection);
    m_settings = QByteArray(PQgetvalue(result.get(), 0, 0));
    m_serverStart = QString::fromUtf8(PQgetvalue(result.get(), 0, 1));
}

bool PgConnection::recoverSession(const pg_result *result, const QString &sql, bool retry)
{
    // A loss while the session is being set up again ends the attempt.
    if (m_recovering)
        raise(lostSessionMessage(lossReasonText(m_conn, result, false)), sql, Error::Kind::Connection);
    const QString reason = lossReasonText(m_conn, result, false);
    if (m_givenUp) raise(lostSessionMessage(reason), sql, Error::Kind::Connection);
    countSessionLoss();
    m_transactionLost = true;
    // Prepared statements went with the session.
    m_prepared.clear();
    m_preparedOrder.clear();
    bool cancelled = false;
    const QString before = m_serverStart;
    bool restored = reconnect(m_conn, serverTimeoutMs(), &cancelled);
    if (restored) {
        m_recovering = true;
        const auto done = qScopeGuard([this] { m_recovering = false; });
        try {
            restoreSession();
        } catch (const Error &) {
            restored = false;
        }
    }
    if (!restored) {
        m_givenUp = true;
        // A server that ends its sessions "by the administrator" and then stays away was shut down.
        const bool shutDown = reason == QStringLiteral("sessão encerrada pelo administrador");
        raise(lostSessionMessage(shutDown ? QStringLiteral("o servidor foi desligado") : reason), sql,
              Error::Kind::Connection);
    }
    const QString told = lossReasonText(m_conn, result, m_serverStart != before);
    if (!retry) raise(restoredSessionMessage(told, false), sql, Error::Kind::Connection);
    if (ServerWaitUi *ui = serverWaitUi()) ui->tell(restoredSessionMessage(told, true));
    return true;
}

void PgConnection::restoreSession()
{
    static const QByteArray settings = serverStatement(QStringLiteral("SessionRestored")).toUtf8();
    const char *values[] = {m_settings.isEmpty() ? nullptr : m_settings.constData()};
    const Result set = sent(m_conn, [&](PGconn *c) {
        return PQsendQueryParams(c, settings.constData(), 1, nullptr, values, nullptr, nullptr, 0);
    });
    if (PQresultStatus(set.get()) != PGRES_TUPLES_OK)
        raise(QString::fromUtf8(PQresultErrorMessage(set.get())).trimmed(), {}, Error::Kind::Connection);
    m_serverStart = QString::fromUtf8(PQgetvalue(set.get(), 0, 1));
    // What ended sessions left in the scratch tables: the lost session's rows among them. A wait on
    // another session's lock is not worth failing the return for.
    static const QByteArray clear = serverStatement(QStringLiteral("EndedSessionsCleared")).toUtf8();
    const QByteArray cleanup =
        "BEGIN; SET LOCAL lock_timeout = " + QByteArray::number(std::max(1, lockWait().timeoutMs)) + ";\n" +
        clear + ";\nCOMMIT";
    if (!succeeded(sent(m_conn, [&](PGconn *c) { return PQsendQuery(c, cleanup.constData()); }).get()) &&
        PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        sent(m_conn, [](PGconn *c) { return PQsendQuery(c, "ROLLBACK"); });
    // The word to the other workstations of what this one still works on.
    static const QByteArray presence = serverStatement(QStringLiteral("Presence")).toUtf8();
    for (const auto &[space, key] : std::as_const(m_presences)) {
        const QByteArray spaceText = QByteArray::number(space), keyText = QByteArray::number(key);
        const char *keyValues[] = {spaceText.constData(), keyText.constData(), "1"};
        sent(m_conn, [&](PGconn *c) {
            return PQsendQueryParams(c, presence.constData(), 3, nullptr, keyValues, nullptr, nullptr, 0);
        });
    }
    if (PQstatus(m_conn) != CONNECTION_OK)
        raise(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(), {}, Error::Kind::Connection);
    // The owner's own set-up (a connection it opened itself).
    sessionRestored();
}

} // namespace db::postgres
