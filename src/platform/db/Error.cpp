#include "platform/db/Error.h"

#include <QRegularExpression>

namespace db {

Error::Error(QString message, QString statement, Kind kind)
    : m_message(std::move(message)), m_statement(redactSecrets(statement)), m_kind(kind),
      m_what(m_message.toUtf8())
{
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
