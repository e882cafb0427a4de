#include "platform/db/Secrets.h"

#include "platform/db/SqlTokenizer.h"

#include <algorithm>
#include <QByteArray>
#include <QRegularExpression>
#include <vector>

namespace db {

namespace {

// "scheme://user:password@": libpq ends the user info at the first "@" or "/".
const QRegularExpression &uriPassword()
{
    static const QRegularExpression re(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^\s:@/]*):([^\s@/]*)@)"));
    return re;
}

// "password=value" (and "sslpassword=", a URI's "?password="): libpq allows blanks around "=", a
// value in single quotes with backslash escapes, or a bare word in which a backslash keeps a blank.
const QRegularExpression &keyPassword()
{
    static const QRegularExpression re(
        QStringLiteral(R"((password[ \t]*=[ \t]*)('(?:[^'\\]|\\.)*(?:'|$)|(?:\\.|\S)+))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// libpq's complaints about a malformed part of a URI quote that part alone.
const QRegularExpression &quotedToken()
{
    static const QRegularExpression re(
        QStringLiteral(R"(((?:percent-encoded (?:token|value)|URI query parameter): ")[^"]*("))"));
    return re;
}

QString unquoted(const QString &value)
{
    if (!value.startsWith(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\'))) return value;
    QString inner = value;
    if (inner.startsWith(QLatin1Char('\''))) {
        inner.remove(0, 1);
        if (inner.endsWith(QLatin1Char('\'')) && !inner.endsWith(QLatin1String("\\'"))) inner.chop(1);
    }
    QString plain;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
        plain += inner[i];
    }
    return plain;
}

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

} // namespace

QString maskSecrets(QString text)
{
    text = redact(text).text;
    if (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1String("password"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("percent-encoded")) && !text.contains(QLatin1String("query parameter")))
        return text;
    text.replace(uriPassword(), QStringLiteral("\\1:***@"));
    text.replace(keyPassword(), QStringLiteral("\\1***"));
    text.replace(quotedToken(), QStringLiteral("\\1***\\2"));
    return text;
}

QString maskSecrets(QString text, const QStringList &secrets)
{
    QStringList longestFirst = secrets;
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : longestFirst)
        if (!secret.isEmpty() && secret != QLatin1String("***")) text.replace(secret, QStringLiteral("***"));
    return maskSecrets(std::move(text));
}

QStringList statementSecrets(const QString &statement)
{
    return redact(statement).secrets;
}

QStringList connectionSecrets(const QString &conninfo)
{
    QStringList secrets;
    auto add = [&secrets](const QString &value) {
        if (value.isEmpty() || secrets.contains(value)) return;
        secrets << value;
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(value.toUtf8()));
        if (decoded != value && !decoded.isEmpty()) secrets << decoded;
    };
    static const QRegularExpression userInfo(QStringLiteral(R"(://[^:@/]*:([^@/]*)@)"));
    if (const QRegularExpressionMatch m = userInfo.match(conninfo); m.hasMatch()) add(m.captured(1));
    for (auto it = keyPassword().globalMatch(conninfo); it.hasNext();) {
        const QString value = it.next().captured(2);
        add(value);
        add(unquoted(value));
        // In a URI's query the value ends at the next parameter.
        add(value.section(QLatin1Char('&'), 0, 0).section(QLatin1Char('#'), 0, 0));
    }
    return secrets;
}

QString withoutPassword(const QString &conninfo)
{
    QString text = conninfo;
    // The URI's user info keeps the user; with no user left it goes whole.
    static const QRegularExpression userInfo(
        QStringLiteral(R"(^(\s*[A-Za-z][A-Za-z0-9+.\-]*://)([^:@/]*):[^@/]*@)"));
    if (const QRegularExpressionMatch m = userInfo.match(text); m.hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(),
                     m.captured(1) +
                         (m.captured(2).isEmpty() ? QString() : m.captured(2) + QLatin1Char('@')));
    // A URI's query parameter, with the separator before it.
    static const QRegularExpression query(QStringLiteral(R"([?&](?:ssl)?password=[^&#]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (text.contains(QLatin1String("://"))) {
        const bool hadQuery = text.contains(QLatin1Char('?'));
        text.remove(query);
        if (hadQuery && !text.contains(QLatin1Char('?'))) {
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0) text[amp] = QLatin1Char('?');
        }
        return text;
    }
    // A key=value connection string: the pair goes with the blanks around it; one blank stays
    // between the pairs before and after it.
    static const QRegularExpression pair(
        QStringLiteral(R"(\s*\b(?:ssl)?password[ \t]*=[ \t]*(?:'(?:[^'\\]|\\.)*(?:'|$)|(?:\\.|\S)+)\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString kept;
    qsizetype from = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        const bool between =
            start > 0 && text[start - 1] != QLatin1Char(':') && m.capturedEnd() < text.size();
        kept += text.mid(from, start - from) + (between ? QStringLiteral(" ") : QString());
        from = m.capturedEnd();
    }
    text = kept + text.mid(from);
    return text;
}

} // namespace db
