#pragma once

#include <exception>
#include <QString>

namespace db {

// An error of the database layer: the engine's message and the statement that caused it.
// Secrets (role and connection passwords) never reach either text: see maskSecrets().
//
// Callers that handle one kind of failure catch its class (a number taken by another user is a
// ConstraintViolation, a table another session holds is Busy); everything else is an Error.
class Error : public std::exception
{
public:
    enum class Kind { General, Syntax, Constraint, Busy, Connection, Conversion, Stale };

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

// An error of one kind, a class of its own so that a caller can catch just that kind.
template <Error::Kind K> class ErrorOfKind : public Error
{
public:
    explicit ErrorOfKind(QString message, QString statement = {})
        : Error(std::move(message), std::move(statement), K)
    {
    }
};

// The statement breaks the grammar or names something that does not exist.
using SyntaxError = ErrorOfKind<Error::Kind::Syntax>;
// A key, a NOT NULL or a check refused the data.
using ConstraintViolation = ErrorOfKind<Error::Kind::Constraint>;
// Another session holds what the statement needs (busy or locked); trying again later may succeed.
using Busy = ErrorOfKind<Error::Kind::Busy>;
// A statement waited for a lock of another session longer than the session's bound allows and gave
// up, writing nothing. The message is what the user reads; holders() names who held the lock, where
// the engine can tell.
class LockTimeout : public Busy
{
public:
    LockTimeout(QString message, QString statement, QString holders)
        : Busy(std::move(message), std::move(statement)), m_holders(std::move(holders))
    {
    }
    const QString &holders() const { return m_holders; }

private:
    QString m_holders;
};
// The database cannot be reached, opened or read.
using ConnectionLost = ErrorOfKind<Error::Kind::Connection>;
// A value does not fit the type or the place it is given to.
using ConversionError = ErrorOfKind<Error::Kind::Conversion>;
// A row to be changed is no longer as it was read: another session changed or deleted it since.
using StaleRow = ErrorOfKind<Error::Kind::Stale>;

// Throws the class of `kind`: how an engine turns its result codes into the errors above.
[[noreturn]] void raise(QString message, QString statement, Error::Kind kind);

// A silent stop: an event handler throws it to cancel the operation without a message.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace db
