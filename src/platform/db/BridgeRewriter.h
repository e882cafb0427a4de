#pragma once

// The Oracle dialect bridge's parts, shared by its files and seen by nothing else: the helpers over
// the token list, the rewrites of single call forms, and the rewrite of one statement.

#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/SqlTokenizer.h"

#include <initializer_list>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace db::bridge {

using sql::Token;
using sql::Tokens;
using Kind = EngineStatement::Kind;
using Type = Token::Type;

// Words that end a FROM list (or follow a table name) and so can never be a table alias.
inline const std::initializer_list<const char *> kClauseWords = {
    "WHERE",   "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
    "CONNECT", "START", "FOR",   "LIMIT",  "FETCH", "OFFSET",    "MODEL", "WINDOW"};
inline const std::initializer_list<const char *> kNotAliasWords = {
    "WHERE",   "GROUP", "ORDER",   "HAVING", "UNION",   "INTERSECT", "MINUS",     "EXCEPT",
    "CONNECT", "START", "FOR",     "LIMIT",  "FETCH",   "OFFSET",    "MODEL",     "WINDOW",
    "JOIN",    "INNER", "LEFT",    "RIGHT",  "FULL",    "CROSS",     "NATURAL",   "OUTER",
    "ON",      "USING", "SET",     "VALUES", "SELECT",  "WITH",      "RETURNING", "PARTITION",
    "SAMPLE",  "PIVOT", "UNPIVOT", "LOG",    "DEFAULT", "INDEXED",   "NOT"};

// OracleBridge.cpp: the helpers the whole bridge uses.
QString sqlQuote(const QString &text);
// Oracle built-ins that SQLite lacks or has with other rules, and those PostgreSQL reads otherwise.
QString sqliteFunction(const QString &upperName);
QString postgresFunction(const QString &upperName);
Kind kindOf(const Token &first);
std::vector<int> significantIndexes(const Tokens &tokens);
// Distinct parameter names (upper case) in order of first appearance.
QStringList upperParameterNames(const Tokens &tokens);

// BridgeCallForms.cpp: single call forms rewritten over a token list.
// The first and one past the last token of [from, to) that are neither blanks nor comments.
std::pair<int, int> withoutTrivia(const Tokens &tokens, int from, int to);
Tokens trimmedTrivia(const Tokens &tokens);
// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> ltrim/rtrim/trim(s, c), for SQLite.
Tokens rewriteTrimFrom(const Tokens &in);
// DECODE as a CASE, for PostgreSQL.
Tokens rewriteDecode(const Tokens &in);
// Oracle's placement of nulls written out in every ORDER BY item without its own, for SQLite.
Tokens addOracleNullOrdering(const Tokens &in);

// BridgeRewriter.cpp and BridgeConcatenation.cpp: the rewrite of one statement for SQLite or
// PostgreSQL. The two differ where an engine has no schemas (SQLite), in the placeholder form, in
// what stands for Oracle's built-ins and in how a concatenation skips its NULL parts.

class Rewriter
{
public:
    Rewriter(const Tokens &tokens, const QString &statement, Dialect dialect);

    EngineStatement run();
    // A procedure call: a name chain with optional arguments and nothing else.
    EngineStatement runCall(int chainStart);

private:
    struct Edit
    {
        Token token;
        QString out;
        QString prefix;
        QString suffix; // written even when the token is dropped: it closes what an earlier prefix opened
        bool dropped = false;
    };
    struct Frame
    {
        bool query = false;  // a SELECT was seen at this parenthesis level
        bool inFrom = false; // inside its FROM list: a comma introduces another table
    };
    enum class AliasMode { None, Select, Dml };

    int count() const { return int(m_sig.size()); }
    bool has(int k) const { return k >= 0 && k < count(); }
    const Token &at(int k) const { return m_edits[m_sig[k]].token; }
    Edit &edit(int k) { return m_edits[m_sig[k]]; }
    bool wordAt(int k, const char *keyword) const { return has(k) && at(k).is(keyword); }
    bool typeAt(int k, Type type) const { return has(k) && at(k).type == type; }

    // Drops every token (trivia included) after significant token `from` up to significant `to`.
    void dropAfter(int from, int to)
    {
        for (int i = m_sig[from] + 1; i <= m_sig[to]; ++i)
            m_edits[i].dropped = true;
    }
    int chainEnd(int k) const
    {
        while (typeAt(k + 1, Type::Dot) && has(k + 2) && at(k + 2).isWord())
            k += 2;
        return k;
    }
    QStringList chainParts(int from, int to) const
    {
        QStringList parts;
        for (int k = from; k <= to; k += 2)
            parts.append(at(k).text);
        return parts;
    }
    bool sqlite() const { return m_dialect == Dialect::SQLite; }
    // SQLite: schema.object -> schema__object, in lower case, so that one file can hold every schema.
    // PostgreSQL has schemas but no packages: schema.package.function -> schema.package__function.
    void mangle(int from, int to)
    {
        if (sqlite()) {
            edit(from).out = chainParts(from, to).join(QLatin1String("__")).toLower();
        } else {
            if (to - from != 4) return;
            const QStringList parts = chainParts(from, to);
            edit(from).out =
                (parts[0] + QLatin1Char('.') + parts[1] + QLatin1String("__") + parts[2]).toLower();
        }
        if (to > from) dropAfter(from, to);
    }
    bool outerJoinMarker(int k) const
    {
        return typeAt(k, Type::LeftParen) && has(k + 1) && at(k + 1).isOperator("+") &&
               typeAt(k + 2, Type::RightParen);
    }

    int parameterIndex(const QString &name)
    {
        const QString upper = name.toUpper();
        auto found = m_parameterIndex.constFind(upper);
        if (found == m_parameterIndex.cend()) {
            m_parameters.append(upper);
            found = m_parameterIndex.insert(upper, int(m_parameters.size()));
        }
        return *found;
    }

    void dropTerminator();
    void pairBrackets();
    // Oracle's concatenation skips NULL parts and is NULL only when every part is.
    void rewriteConcatenations(int from);
    int operandEnd(int k) const;
    int operandStart(int k) const;
    int chainStartAny(int k) const;
    int chainEndAny(int k) const;
    bool endsOperand(int k) const;
    bool functionNameAt(int k) const;
    bool neverNullOrEmpty(int from, int to) const;

    int word(int k);
    int tableReference(int k, AliasMode mode);
    bool usedAsQualifier(const QString &name) const;
    int setTarget(int k);
    bool endsFromClause(int k) const
    {
        return !has(k) || typeAt(k, Type::RightParen) || typeAt(k, Type::Semicolon) ||
               at(k).isAny(kClauseWords);
    }
    void dropFromDual(int fromKeyword);
    void rewriteExpressions(int from);
    EngineStatement createSequence();
    EngineStatement dropSequence();
    EngineStatement setRole();
    QString output() const;
    [[noreturn]] void fail(const QString &message) const
    {
        throw Error(message, m_statement, Error::Kind::Syntax);
    }

    QString m_statement;
    Dialect m_dialect;
    std::vector<Edit> m_edits;
    std::vector<int> m_sig;
    std::vector<int> m_partner; // by significant index: the other parenthesis, CASE or END; else -1
    QHash<QString, int> m_parameterIndex;
    std::vector<Frame> m_frames;
    QStringList m_parameters;
    Kind m_kind = Kind::Dml;
    bool m_inSet = false; // in the SET list of an UPDATE
};

} // namespace db::bridge
