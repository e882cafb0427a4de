/*
 * Throws the exception class that matches a kind of failure and builds the texts an error carries.
 * Message and statement both pass through maskSecrets() in the Error constructor, which the
 * classes thrown by raise() share.
 */
#include "platform/db/Error.h"

#include "platform/db/Secrets.h"

namespace db {

void raise(QString message, QString statement, Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::Syntax:
        throw SyntaxError(std::move(message), std::move(statement));
    case Error::Kind::Constraint:
        throw ConstraintViolation(std::move(message), std::move(statement));
    case Error::Kind::Busy:
        throw Busy(std::move(message), std::move(statement));
    case Error::Kind::Connection:
        throw ConnectionLost(std::move(message), std::move(statement));
    case Error::Kind::Conversion:
        throw ConversionError(std::move(message), std::move(statement));
    case Error::Kind::Stale:
        throw StaleRow(std::move(message), std::move(statement));
    case Error::Kind::General:
        break;
    }
    // General ends here, as would a value outside the enum, so raise() never returns to its
    // caller.
    throw Error(std::move(message), std::move(statement));
}

Error::Error(QString message, QString statement, Kind kind) : m_kind(kind)
{
    // A message may quote the statement (the engine's "near ...: syntax error").
    m_message = maskSecrets(std::move(message), statementSecrets(statement));
    // Moved only now, because statementSecrets() above still has to read the statement.
    m_statement = maskSecrets(std::move(statement));
    m_what = m_message.toUtf8();
}

} // namespace db
