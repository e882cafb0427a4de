#include "platform/db/Error.h"

#include <QRegularExpression>

namespace db {

Error::Error(QString message, QString statement, Kind kind)
    : m_message(std::move(message)), m_statement(redactSecrets(statement)), m_kind(kind),
      m_what(m_message.toUtf8())
{
}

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
    case Error::Kind::General:
        break;
    }
    throw Error(std::move(message), std::move(statement));
}

QString redactSecrets(const QString &statement)
{
    static const QRegularExpression identifiedBy(QStringLiteral(R"((IDENTIFIED\s+BY\s+)("[^"]*"|\S+?)(?=[\s;]|$))"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression roleCall(QStringLiteral(R"((ora_set_role\s*\(\s*'[^']*'\s*,\s*)'(?:[^']|'')*')"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = statement;
    text.replace(identifiedBy, QStringLiteral("\\1***"));
    text.replace(roleCall, QStringLiteral("\\1'***'"));
    return text;
}

} // namespace db
