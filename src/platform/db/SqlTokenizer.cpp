/*
 * Cuts an SQL statement into tokens in one pass, without gaps, so that joining their texts gives
 * the statement back. The loop in tokenize picks a branch by the current character and the next,
 * finds where the piece ends, and hands the range to push, which stores the token and moves the
 * scan on. An unclosed quote or block comment throws, and no tokens are returned.
 */
#include "platform/db/SqlTokenizer.h"

#include "platform/db/Error.h"

namespace db::sql {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c)
{
    // A digit, $ or # can continue a word but not start one: "A1" is one Word, "1A" a Number and a
    // Word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Scans past a quoted run that starts at `start` and ends at the next unpaired `quote`; a doubled
// quote stands for itself. Returns the offset after the closing quote, or -1.
qsizetype endOfQuoted(const QString &sql, qsizetype start, QChar quote)
{
    const qsizetype n = sql.size();
    for (qsizetype i = start + 1; i < n; ++i) {
        if (sql[i] != quote) continue;
        // Stepping over both quotes of a pair keeps 'it''s' one literal that ends at its last
        // quote.
        if (i + 1 < n && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

} // namespace

bool Token::is(const char *keyword) const
{
    // The type is checked first, so a quoted identifier or a string spelled like a keyword does
    // not match.
    return type == Type::Word && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool Token::isAny(std::initializer_list<const char *> keywords) const
{
    for (const char *keyword : keywords) {
        if (is(keyword)) return true;
    }
    return false;
}

QString Token::stringValue() const
{
    // Expects a String token with both outer quotes in place: 'it''s' becomes it's.
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

Tokens tokenize(const QString &sql)
{
    Tokens tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The last token that is neither whitespace nor a comment: decides whether ".5" is a number.
    Token::Type lastSignificant = Token::Type::Whitespace;

    auto push = [&](Token::Type type, qsizetype from, qsizetype to) {
        tokens.push_back(Token{type, sql.mid(from, to - from), int(from)});
        // Trivia leaves lastSignificant alone, so in "t .5" the dot still follows a Word and
        // becomes a Dot, not the start of a number.
        if (type != Token::Type::Whitespace && type != Token::Type::Comment) lastSignificant = type;
        i = to;
    };

    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();

        if (c.isSpace()) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isSpace())
                ++j;
            push(Token::Type::Whitespace, i, j);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line break stays out of the comment and begins the next whitespace token.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            push(Token::Type::Comment, i, j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Searching from i + 2 keeps the star of the opening mark from also serving as the
            // star of the closing one.
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            if (j < 0) throw SyntaxError(QStringLiteral("Unterminated comment in SQL statement"), sql);
            push(Token::Type::Comment, i, j + 2);
        } else if (c == QLatin1Char('\'')) {
            const qsizetype j = endOfQuoted(sql, i, c);
            if (j < 0) throw SyntaxError(QStringLiteral("Unterminated string literal in SQL statement"), sql);
            push(Token::Type::String, i, j);
        } else if (c == QLatin1Char('"')) {
            const qsizetype j = endOfQuoted(sql, i, c);
            if (j < 0)
                throw SyntaxError(QStringLiteral("Unterminated quoted identifier in SQL statement"), sql);
            push(Token::Type::QuotedIdentifier, i, j);
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordPart(sql[j]))
                ++j;
            push(Token::Type::Word, i, j);
        } else if (isDigit(c) ||
                   (c == QLatin1Char('.') && isDigit(next) && lastSignificant != Token::Type::Word &&
                    lastSignificant != Token::Type::QuotedIdentifier &&
                    lastSignificant != Token::Type::RightParen)) {
            // For ".5" this loop takes nothing, and the dot step below takes the dot and the
            // digits after it.
            qsizetype j = i;
            while (j < n && isDigit(sql[j]))
                ++j;
            // "1." is a number in Oracle, but "1..2" never appears, so one dot is taken.
            if (j < n && sql[j] == QLatin1Char('.') && !(j + 1 < n && sql[j + 1] == QLatin1Char('.'))) {
                ++j;
                while (j < n && isDigit(sql[j]))
                    ++j;
            }
            // The exponent is taken only when a digit follows, after an optional sign: "1e-5" is
            // one Number, but "1em" is Number "1" and Word "em".
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
                if (k < n && isDigit(sql[k])) {
                    while (k < n && isDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            push(Token::Type::Number, i, j);
        } else if (c == QLatin1Char(':') &&
                   (isWordPart(next) && next != QLatin1Char('$') && next != QLatin1Char('#'))) {
            // An assignment ":=" does not get here, since "=" is no word part; the operator branch
            // takes it.
            qsizetype j = i + 1;
            while (j < n && isWordPart(sql[j]))
                ++j;
            push(Token::Type::Parameter, i, j);
        } else if (c == QLatin1Char('(')) {
            push(Token::Type::LeftParen, i, i + 1);
        } else if (c == QLatin1Char(')')) {
            push(Token::Type::RightParen, i, i + 1);
        } else if (c == QLatin1Char(',')) {
            push(Token::Type::Comma, i, i + 1);
        } else if (c == QLatin1Char(';')) {
            push(Token::Type::Semicolon, i, i + 1);
        } else if (c == QLatin1Char('.')) {
            push(Token::Type::Dot, i, i + 1);
        } else {
            // Pairs are tried before settling for one character, so "<=" stays one token. A
            // character that no other branch knows also becomes an Operator, so nothing is
            // dropped.
            static const char *const twoCharacter[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**"};
            qsizetype length = 1;
            for (const char *op : twoCharacter) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    length = 2;
                    break;
                }
            }
            push(Token::Type::Operator, i, i + length);
        }
    }
    return tokens;
}

} // namespace db::sql
