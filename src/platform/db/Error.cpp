#include "platform/db/Error.h"

#include "platform/db/Secrets.h"
#include "platform/db/SqlTokenizer.h"

#include <QRegularExpression>
#include <vector>

namespace db {

namespace {

struct Redacted
{
    QString text;
    QStringList secrets; // the values masked, to scrub them from a message as well
};

bool mayHoldSecret(const QString &text)
{
    return text.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("ora_set_role"), Qt::CaseInsensitive);
}

// Text that cannot be read as tokens (an unterminated quote): everything from the first keyword
// that may introduce a secret on is masked, since where the secret ends cannot be told.
Redacted redactUnreadable(const QString &text)
{
    static const QRegularExpression keyword(QStringLiteral(R"(IDENTIFIED|ora_set_role)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = keyword.match(text);
    if (!match.hasMatch()) return {text, {}};
    const QString rest = text.mid(match.capturedEnd()).trimmed();
    QStringList secrets;
    for (const QString &word :
         rest.split(QRegularExpression(QStringLiteral(R"([\s(),]+)")), Qt::SkipEmptyParts)) {
        if (word.compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) continue;
        secrets << word << QString(word).remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    }
    return {text.left(match.capturedEnd()) + QStringLiteral(" ***"), secrets};
}

// Masks the token after IDENTIFIED BY (Oracle's SET ROLE, CREATE/ALTER USER) and the second
// argument of ora_set_role(role, password) (the embedded engine's form of SET ROLE), wherever
// comments, line breaks or quotes stand in the statement.
Redacted redact(const QString &text)
{
    if (!mayHoldSecret(text)) return {text, {}};
    // The tokenizer reports unreadable text with an Error, whose constructor redacts again.
    static thread_local bool inside = false;
    if (inside) return redactUnreadable(text);
    sql::Tokens tokens;
    inside = true;
    try {
        tokens = sql::tokenize(text);
    } catch (...) {
        inside = false;
        return redactUnreadable(text);
    }
    inside = false;

    std::vector<int> sig;
    for (int i = 0; i < int(tokens.size()); ++i)
        if (!tokens[i].isTrivia()) sig.push_back(i);
    std::vector<bool> masked(tokens.size(), false);
    auto isSecret = [](const sql::Token &token) { return token.type != sql::Token::Type::Parameter; };
    for (size_t k = 0; k < sig.size(); ++k) {
        const sql::Token &token = tokens[sig[k]];
        if (token.is("IDENTIFIED") && k + 2 < sig.size() && tokens[sig[k + 1]].is("BY")) {
            if (isSecret(tokens[sig[k + 2]])) masked[sig[k + 2]] = true;
        } else if (token.is("ORA_SET_ROLE") && k + 1 < sig.size() &&
                   tokens[sig[k + 1]].type == sql::Token::Type::LeftParen) {
            // Everything after the first top-level comma up to the closing parenthesis.
            int depth = 0;
            bool second = false;
            for (size_t j = k + 1; j < sig.size(); ++j) {
                const sql::Token &t = tokens[sig[j]];
                if (t.type == sql::Token::Type::LeftParen && ++depth == 1) continue;
                if (t.type == sql::Token::Type::RightParen && --depth == 0) break;
                if (depth == 1 && t.type == sql::Token::Type::Comma && !second) {
                    second = true;
                    continue;
                }
                // ?N, the engine's placeholder, is no secret.
                const bool placeholder = t.isOperator("?") || (t.type == sql::Token::Type::Number && j > 0 &&
                                                               tokens[sig[j - 1]].isOperator("?"));
                if (second && isSecret(t) && !placeholder) masked[sig[j]] = true;
            }
        }
    }
    Redacted result;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const sql::Token &token = tokens[i];
        if (!masked[i]) {
            result.text += token.text;
            continue;
        }
        result.secrets << token.text;
        switch (token.type) {
        case sql::Token::Type::String:
            result.secrets << token.stringValue();
            result.text += QStringLiteral("'***'");
            break;
        case sql::Token::Type::QuotedIdentifier:
            result.secrets << token.text.mid(1, token.text.size() - 2);
            result.text += QStringLiteral("\"***\"");
            break;
        default:
            result.text += QStringLiteral("***");
        }
    }
    return result;
}

// A message may quote the statement (the engine's "near ...: syntax error").
QString scrub(QString message, const QStringList &secrets)
{
    for (const QString &secret : secrets)
        if (!secret.isEmpty()) message.replace(secret, QStringLiteral("***"));
    return message;
}

} // namespace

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
    throw Error(std::move(message), std::move(statement));
}

QString redactSecrets(const QString &statement)
{
    return redact(statement).text;
}

Error::Error(QString message, QString statement, Kind kind) : m_kind(kind)
{
    Redacted redacted = redact(statement);
    m_message = maskSecrets(scrub(std::move(message), redacted.secrets));
    m_statement = maskSecrets(std::move(redacted.text));
    m_what = m_message.toUtf8();
}

} // namespace db
