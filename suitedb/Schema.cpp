/*
 * Builds the suite's database structure from SQL scripts embedded as resources and stores role
 * credentials in it. createSchema() passes the table script through withDeclaredLimits(), which
 * adds size checks to the columns, and then runs createIndexes() within the same transaction.
 * dropIndexes() reads its names from the script that creates the indexes, so that one script
 * governs both. setRolePassword() writes to ora__roles, which must exist by then. Failures are
 * thrown as db::Error.
 */
#include "suitedb/Schema.h"

#include "platform/db/Error.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>

namespace suitedb {

namespace {

QByteArray resource(const char *name)
{
    QFile file(QString::fromLatin1(":/suitedb/sql/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Recurso interno ausente: %1").arg(QLatin1String(name)));
    return file.readAll();
}

QStringList indexNames()
{
    // Only this exact spelling is recognised, capitals and single spaces included, so indexes.sql
    // must keep to it for dropIndexes() to find an index.
    static const QRegularExpression pattern(QStringLiteral("CREATE INDEX IF NOT EXISTS (\\w+)"));
    QStringList names;
    const QString text = QString::fromUtf8(resource("indexes.sql"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The embedded engine keeps any length in any column: each text and number column declared with a
// size gets a check of it, so that a file holds what the server would (a file loaded into the
// server never breaks) and the engine refuses the same writes. Texts count characters, as the
// server's varchar does; a number's whole digits are checked, its decimals the server rounds.
QByteArray withDeclaredLimits(const QByteArray &schema)
{
    // Matches one column per line: group 2 is the name, 5 a text length, 6 and 7 a number's
    // precision and scale, 8 the remaining constraints, 9 the comma. A type without a size does
    // not match and passes through unchanged.
    static const QRegularExpression column(
        QStringLiteral(
            R"(^(\s+)(\w+)(\s+)(VARCHAR2\((\d+)\)|NUMBER\((\d+)(?:,\s*(\d+))?\))(.*?)(,?)[ \t]*$)"),
        QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(schema);
    QString result;
    qsizetype last = 0;
    for (auto it = column.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2);
        QString check;
        if (!m.captured(5).isEmpty()) {
            check = QStringLiteral(" CHECK (length(%1) <= %2)").arg(name, m.captured(5));
        } else {
            // NUMBER(10,2) leaves 8 whole digits, hence abs(...) < 1e8. Without a scale group 7 is
            // empty and counts as 0, so NUMBER(5) gives 1e5. A NULL passes either check.
            const int whole = m.captured(6).toInt() - m.captured(7).toInt();
            check = QStringLiteral(" CHECK (abs(%1) < 1e%2)").arg(name).arg(whole);
        }
        // The check goes after the column's own constraints and before the comma: "NOME
        // VARCHAR2(30) NOT NULL," ends in "NOT NULL CHECK (length(NOME) <= 30),".
        result += text.mid(last, m.capturedStart(8) - last) + m.captured(8) + check + m.captured(9);
        last = m.capturedEnd(9);
    }
    result += text.mid(last);
    return result.toUtf8();
}

} // namespace

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the free below, which releases the engine's text.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw db::Error(message, QString::fromUtf8(sql).left(200));
    }
}

void createSchema(sqlite3 *db)
{
    // One transaction: a journal sync per statement would cost seconds.
    const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
    // Autocommit is off inside a caller's transaction. SQLite refuses a nested BEGIN, so in that
    // case commit and rollback are left to the caller.
    if (ownTransaction) exec(db, "BEGIN");
    try {
        exec(db, db::sqlite::kSequenceTableDdl);
        exec(db, withDeclaredLimits(resource("schema.sql")).constData());
        createIndexes(db);
        if (ownTransaction) exec(db, "COMMIT");
    } catch (...) {
        // Called directly instead of through exec(), so that a failing rollback cannot replace the
        // error being rethrown.
        if (ownTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createIndexes(sqlite3 *db)
{
    exec(db, resource("indexes.sql").constData());
}

void dropIndexes(sqlite3 *db)
{
    for (const QString &name : indexNames())
        exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name).toUtf8().constData());
}

bool isValidRolePassword(const QString &password)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{29}$"));
    return pattern.match(password).hasMatch();
}

void setRolePassword(sqlite3 *db, const QString &role, const QString &password)
{
    if (!isValidRolePassword(password))
        throw db::Error(
            QStringLiteral("Senha da função %1 inválida: são esperados 29 letras maiúsculas e dígitos.")
                .arg(role));
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray saltHex = salt.toHex();
    // The hash covers the salt's hex text, not its raw bytes, followed by the password. setRole()
    // in Routines.cpp repeats this from the stored SALT; change one without the other and no
    // stored password matches.
    const QByteArray hash =
        QCryptographicHash::hash(saltHex + password.toUtf8(), QCryptographicHash::Sha256).toHex();

    sqlite3_stmt *stmt = nullptr;
    const char *sql = "INSERT OR REPLACE INTO ora__roles(ROLE_NAME, SALT, PASSWORD_HASH) VALUES (?1, ?2, ?3)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromLatin1(sql));
    // Normalised as setRole() does before its lookup.
    const QByteArray roleName = role.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(stmt, 1, roleName.constData(), int(roleName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, saltHex.constData(), int(saltHex.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // Finalized before the result is checked, so the throw below does not leak the statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw db::Error(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromLatin1(sql));
}

} // namespace suitedb
