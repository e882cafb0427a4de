#pragma once

#include <QString>
#include <exception>

namespace db {

// An error of the database layer: the engine's message and the statement that caused it.
// Secrets (role passwords) never reach either text: see redactSecrets().
class Error : public std::exception
{
public:
    enum class Kind { General, Syntax, Constraint, Connection, Conversion };

    explicit Error(QString message, QString statement = {}, Kind kind = Kind::General);

    const QString &message() const { return m_message; }
    const QString &statement() const { return m_statement; }
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_statement;
    Kind m_kind;
    QByteArray m_what;
};

// A silent stop: an event handler throws it to cancel the operation without a message.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Masks secrets that may stand in a statement text ("IDENTIFIED BY <password>").
QString redactSecrets(const QString &statement);

} // namespace db
