#include "platform/db/OracleBridge.h"

#include "platform/db/Error.h"
#include "platform/db/SqlColumnHints.h"
#include "platform/db/SqlTokenizer.h"

#include <algorithm>
#include <mutex>
#include <QCache>
#include <QHash>
#include <QSet>

namespace db {

namespace {

using sql::Token;
using sql::Tokens;
using Kind = EngineStatement::Kind;
using Type = Token::Type;

QString sqlQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Words that end a FROM list (or follow a table name) and so can never be a table alias.
const std::initializer_list<const char *> kClauseWords = {
    "WHERE",   "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
    "CONNECT", "START", "FOR",   "LIMIT",  "FETCH", "OFFSET",    "MODEL", "WINDOW"};
const std::initializer_list<const char *> kNotAliasWords = {
    "WHERE",   "GROUP", "ORDER",   "HAVING", "UNION",   "INTERSECT", "MINUS",     "EXCEPT",
    "CONNECT", "START", "FOR",     "LIMIT",  "FETCH",   "OFFSET",    "MODEL",     "WINDOW",
    "JOIN",    "INNER", "LEFT",    "RIGHT",  "FULL",    "CROSS",     "NATURAL",   "OUTER",
    "ON",      "USING", "SET",     "VALUES", "SELECT",  "WITH",      "RETURNING", "PARTITION",
    "SAMPLE",  "PIVOT", "UNPIVOT", "LOG",    "DEFAULT", "INDEXED",   "NOT"};

// Oracle built-ins that SQLite lacks or has with other rules. ora_* are registered by
// registerOracleFunctions(); the others are SQLite's own with Oracle's meaning.
QString sqliteFunction(const QString &upperName)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("NVL"), QStringLiteral("ifnull")},
        {QStringLiteral("DECODE"), QStringLiteral("ora_decode")},
        {QStringLiteral("SUBSTR"), QStringLiteral("ora_substr")},
        {QStringLiteral("RPAD"), QStringLiteral("ora_rpad")},
        {QStringLiteral("LPAD"), QStringLiteral("ora_lpad")},
        {QStringLiteral("TO_CHAR"), QStringLiteral("ora_to_char")},
        {QStringLiteral("TO_DATE"), QStringLiteral("ora_to_date")},
        {QStringLiteral("TO_NUMBER"), QStringLiteral("ora_to_number")},
        {QStringLiteral("TRUNC"), QStringLiteral("ora_trunc")},
        {QStringLiteral("UPPER"), QStringLiteral("ora_upper")},
        {QStringLiteral("LOWER"), QStringLiteral("ora_lower")},
        {QStringLiteral("INSTR"), QStringLiteral("ora_instr")},
        {QStringLiteral("ADD_MONTHS"), QStringLiteral("ora_add_months")},
        {QStringLiteral("LAST_DAY"), QStringLiteral("ora_last_day")},
        {QStringLiteral("CHR"), QStringLiteral("char")},
        // SQLite's scalar max/min give NULL when any argument is NULL, as these do.
        {QStringLiteral("GREATEST"), QStringLiteral("max")},
        {QStringLiteral("LEAST"), QStringLiteral("min")},
    };
    return map.value(upperName);
}

// Oracle built-ins that PostgreSQL with orafce still reads otherwise. orafce's NVL wants both
// arguments of one type (NVL(numeric column, 0) finds no function); COALESCE takes Oracle's rule.
QString postgresFunction(const QString &upperName)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("NVL"), QStringLiteral("coalesce")},
    };
    return map.value(upperName);
}

Kind kindOf(const Token &first)
{
    if (first.type == Type::LeftParen || first.isAny({"SELECT", "WITH"})) return Kind::Select;
    if (first.isAny({"CREATE", "DROP", "ALTER"})) return Kind::Ddl;
    if (first.is("COMMIT")) return Kind::Commit;
    if (first.is("ROLLBACK")) return Kind::Rollback;
    if (first.is("CALL")) return Kind::Call;
    return Kind::Dml;
}

std::vector<int> significantIndexes(const Tokens &tokens)
{
    std::vector<int> sig;
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (!tokens[i].isTrivia()) sig.push_back(i);
    }
    return sig;
}

// Distinct parameter names (upper case) in order of first appearance.
QStringList upperParameterNames(const Tokens &tokens)
{
    QStringList names;
    QSet<QString> seen;
    for (const Token &token : tokens) {
        if (token.type != Type::Parameter) continue;
        const QString name = token.parameterName().toUpper();
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) has no SQLite form: it becomes ltrim/rtrim/trim(s, c).

// The first and one past the last token of [from, to) that are neither blanks nor comments.
std::pair<int, int> withoutTrivia(const Tokens &tokens, int from, int to)
{
    while (from < to && tokens[size_t(from)].isTrivia())
        ++from;
    while (to > from && tokens[size_t(to - 1)].isTrivia())
        --to;
    return {from, to};
}

Tokens trimmedTrivia(const Tokens &tokens)
{
    const auto [from, to] = withoutTrivia(tokens, 0, int(tokens.size()));
    return Tokens(tokens.begin() + from, tokens.begin() + to);
}

// A rewrite of one call form over a token list: every parenthesis is paired once (and the last
// FROM directly inside each noted), so that each call is rewritten in one pass over its own tokens,
// however deeply they nest.
class CallRewriter
{
public:
    explicit CallRewriter(const Tokens &in) : m_in(in), m_close(in.size(), -1), m_from(in.size(), -1)
    {
        std::vector<int> open;
        for (int j = 0; j < int(in.size()); ++j) {
            if (in[size_t(j)].type == Type::LeftParen) {
                open.push_back(j);
            } else if (open.empty()) {
                continue;
            } else if (in[size_t(j)].type == Type::RightParen) {
                m_close[size_t(open.back())] = j;
                open.pop_back();
            } else if (in[size_t(j)].is("FROM")) {
                m_from[size_t(open.back())] = j;
            }
        }
    }
    virtual ~CallRewriter() = default;

    Tokens run() const
    {
        Tokens out;
        out.reserve(m_in.size());
        copyRange(0, int(m_in.size()), out);
        return out;
    }

protected:
    virtual void copyRange(int begin, int end, Tokens &out) const = 0;

    const Tokens &m_in;
    std::vector<int> m_close; // by left parenthesis: its partner, or -1
    std::vector<int> m_from;  // by left parenthesis: the last FROM directly inside, or -1
};

// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> ltrim/rtrim/trim(s, c)
class TrimFromRewriter final : public CallRewriter
{
public:
    using CallRewriter::CallRewriter;

private:
    // Recurses once per nested TRIM: the nesting was bounded before.
    void copyRange(int begin, int end, Tokens &out) const override
    {
        for (int i = begin; i < end; ++i) {
            const Token &token = m_in[size_t(i)];
            out.push_back(token);
            if (!token.is("TRIM")) continue;
            int open = i + 1;
            while (open < end && m_in[size_t(open)].isTrivia())
                ++open;
            if (open >= end || m_in[size_t(open)].type != Type::LeftParen) continue;
            const int close = m_close[size_t(open)];
            const int from = m_from[size_t(open)];
            if (close < 0 || close >= end || from < 0) continue;
            auto characters = withoutTrivia(m_in, open + 1, from);
            QString function = QStringLiteral("trim");
            if (characters.first < characters.second) {
                const Token &first = m_in[size_t(characters.first)];
                if (first.isAny({"LEADING", "TRAILING", "BOTH"})) {
                    if (first.is("LEADING"))
                        function = QStringLiteral("ltrim");
                    else if (first.is("TRAILING"))
                        function = QStringLiteral("rtrim");
                    characters = withoutTrivia(m_in, characters.first + 1, characters.second);
                }
            }
            const auto source = withoutTrivia(m_in, from + 1, close);
            const int position = token.position;
            out.back() = Token{Type::Word, function, position};
            out.push_back(Token{Type::LeftParen, QStringLiteral("("), position});
            copyRange(source.first, source.second, out);
            if (characters.first < characters.second) {
                out.push_back(Token{Type::Comma, QStringLiteral(","), position});
                out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
                copyRange(characters.first, characters.second, out);
            }
            out.push_back(Token{Type::RightParen, QStringLiteral(")"), position});
            i = close;
        }
    }
};

Tokens rewriteTrimFrom(const Tokens &in)
{
    return TrimFromRewriter(in).run();
}

// DECODE(e, s1, r1, ..., [default]) as a CASE, for PostgreSQL: orafce's DECODE wants all searches and
// all results of one type and at most eight arguments. NULL matches NULL, as in Oracle.
class DecodeRewriter final : public CallRewriter
{
public:
    using CallRewriter::CallRewriter;

private:
    void word(Tokens &out, const char *text, int position) const
    {
        out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
        out.push_back(Token{Type::Word, QString::fromLatin1(text), position});
        out.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
    }
    void parenthesised(int from, int to, Tokens &out, int position) const
    {
        out.push_back(Token{Type::LeftParen, QStringLiteral("("), position});
        copyRange(from, to, out);
        out.push_back(Token{Type::RightParen, QStringLiteral(")"), position});
    }

    // Recurses once per nested DECODE: the nesting was bounded before.
    void copyRange(int begin, int end, Tokens &out) const override
    {
        for (int i = begin; i < end; ++i) {
            const Token &token = m_in[size_t(i)];
            int open = i + 1;
            while (open < end && m_in[size_t(open)].isTrivia())
                ++open;
            const bool call = token.is("DECODE") && open < end &&
                              m_in[size_t(open)].type == Type::LeftParen && m_close[size_t(open)] > open &&
                              m_close[size_t(open)] < end &&
                              !(i > 0 && m_in[size_t(i - 1)].type == Type::Dot);
            if (!call) {
                out.push_back(token);
                continue;
            }
            const int close = m_close[size_t(open)];
            std::vector<std::pair<int, int>> arguments;
            int start = open + 1;
            for (int j = open + 1; j < close; ++j) {
                if (m_in[size_t(j)].type == Type::LeftParen && m_close[size_t(j)] > j)
                    j = m_close[size_t(j)];
                else if (m_in[size_t(j)].type == Type::Comma) {
                    arguments.push_back(withoutTrivia(m_in, start, j));
                    start = j + 1;
                }
            }
            arguments.push_back(withoutTrivia(m_in, start, close));
            if (arguments.size() < 3) {
                // Oracle's own error: too few arguments
                for (int j = i; j <= close; ++j)
                    out.push_back(m_in[size_t(j)]);
                i = close;
                continue;
            }
            const int position = token.position;
            out.push_back(Token{Type::Word, QStringLiteral("CASE"), position});
            size_t a = 1;
            for (; a + 1 < arguments.size(); a += 2) {
                word(out, "WHEN", position);
                parenthesised(arguments[0].first, arguments[0].second, out, position);
                word(out, "IS NOT DISTINCT FROM", position);
                parenthesised(arguments[a].first, arguments[a].second, out, position);
                word(out, "THEN", position);
                copyRange(arguments[a + 1].first, arguments[a + 1].second, out);
            }
            if (a < arguments.size()) {
                word(out, "ELSE", position);
                copyRange(arguments[a].first, arguments[a].second, out);
            }
            word(out, "END", position);
            i = close;
        }
    }
};

// Oracle puts nulls last in an ascending order and first in a descending one; SQLite does the
// opposite. Every ORDER BY item without its own NULLS gets Oracle's placement written out.
Tokens addOracleNullOrdering(const Tokens &in)
{
    Tokens out;
    out.reserve(in.size());
    // Where " NULLS FIRST/LAST" goes: after out[position]. Inserted at the end, in one pass, since
    // an insertion per item would move the rest of the statement each time.
    std::vector<std::pair<int, bool>> placements;
    struct Clause
    {
        int depth;
        int lastSignificant = -1; // in `out`
        bool hasNulls = false;
        bool descending = false;
    };
    std::vector<Clause> open;
    int depth = 0;
    auto finishItem = [&](Clause &c) {
        if (c.lastSignificant >= 0 && !c.hasNulls) placements.emplace_back(c.lastSignificant, c.descending);
        c.lastSignificant = -1;
        c.hasNulls = false;
        c.descending = false;
    };
    for (int i = 0; i < int(in.size()); ++i) {
        const Token &t = in[i];
        if (t.type == Type::LeftParen) ++depth;
        const bool closesClause =
            !open.empty() && depth == open.back().depth &&
            (t.type == Type::Semicolon ||
             t.isAny({"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "INTERSECT", "MINUS", "EXCEPT"}));
        if (!open.empty() && (closesClause || (t.type == Type::RightParen && depth == open.back().depth))) {
            finishItem(open.back());
            open.pop_back();
        }
        if (t.type == Type::RightParen) --depth;
        if (!open.empty() && depth == open.back().depth && t.type == Type::Comma) {
            finishItem(open.back());
            out.push_back(t);
            continue;
        }
        out.push_back(t);
        if (!open.empty() && depth == open.back().depth && !t.isTrivia()) {
            Clause &c = open.back();
            c.lastSignificant = int(out.size()) - 1;
            if (t.is("NULLS"))
                c.hasNulls = true;
            else if (t.is("DESC"))
                c.descending = true;
        }
        if (t.is("ORDER")) {
            int next = i + 1;
            while (next < int(in.size()) && in[next].isTrivia())
                ++next;
            if (next < int(in.size()) && in[next].is("BY")) {
                for (int k = i + 1; k <= next; ++k)
                    out.push_back(in[k]);
                i = next;
                open.push_back(Clause{depth});
            }
        }
    }
    while (!open.empty()) {
        // The clause ran to the end of the statement: trailing comments stay after it.
        finishItem(open.back());
        open.pop_back();
    }
    if (placements.empty()) return out;
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    Tokens placed;
    placed.reserve(out.size() + 2 * placements.size());
    size_t next = 0;
    for (int i = 0; i < int(out.size()); ++i) {
        placed.push_back(std::move(out[size_t(i)]));
        for (; next < placements.size() && placements[next].first == i; ++next) {
            const int position = placed.back().position;
            placed.push_back(Token{Type::Whitespace, QStringLiteral(" "), position});
            placed.push_back(
                Token{Type::Word,
                      placements[next].second ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST"),
                      position});
        }
    }
    return placed;
}

// ---------------------------------------------------------------------------------------------
// The rewrite of one statement for SQLite or PostgreSQL. The two differ where an engine has no
// schemas (SQLite), in the placeholder form, in what stands for Oracle's built-ins and in how a
// concatenation skips its NULL parts.

class Rewriter
{
public:
    Rewriter(const Tokens &tokens, const QString &statement, Dialect dialect)
        : m_statement(statement), m_dialect(dialect)
    {
        // PostgreSQL reads TRIM(... FROM ...) and orders NULLs as Oracle does.
        const Tokens source =
            sqlite() ? addOracleNullOrdering(rewriteTrimFrom(tokens)) : DecodeRewriter(tokens).run();
        for (const Token &token : source)
            m_edits.push_back(Edit{token, {}, {}, {}, false});
        for (int i = 0; i < int(m_edits.size()); ++i) {
            m_edits[size_t(i)].out = m_edits[size_t(i)].token.text;
            if (!m_edits[size_t(i)].token.isTrivia()) m_sig.push_back(i);
        }
        dropTerminator();
        pairBrackets();
    }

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

QString Rewriter::output() const
{
    QString sql;
    for (const Edit &e : m_edits) {
        if (!e.dropped) sql += e.prefix + e.out;
        sql += e.suffix;
    }
    return sql.trimmed();
}

// A statement ends at its first semicolon outside parentheses and BEGIN ... END (a trigger's body);
// only further semicolons and the script terminator "/" may follow. SQLite would run the first of
// several statements and drop the rest without a word.
void Rewriter::dropTerminator()
{
    int depth = 0;
    for (int k = 0; k < count(); ++k) {
        const Token &token = at(k);
        if (token.type == Type::LeftParen || token.isAny({"BEGIN", "CASE"})) {
            ++depth;
        } else if (token.type == Type::RightParen || token.is("END")) {
            depth = std::max(depth - 1, 0);
        } else if (token.type == Type::Semicolon && depth == 0) {
            for (int j = k + 1; j < count(); ++j) {
                if (!at(j).isOperator("/") && at(j).type != Type::Semicolon)
                    fail(QStringLiteral("Several statements in one SQL text; run them one at a time or in a "
                                        "BEGIN ... END; block"));
            }
            for (size_t i = size_t(m_sig[size_t(k)]); i < m_edits.size(); ++i)
                m_edits[i].dropped = true;
            m_sig.resize(size_t(k));
            return;
        }
    }
}

void Rewriter::pairBrackets()
{
    m_partner.assign(m_sig.size(), -1);
    std::vector<int> parens;
    std::vector<int> blocks; // CASE, and BEGIN whose END must not close a CASE
    for (int k = 0; k < count(); ++k) {
        const Token &token = at(k);
        if (token.type == Type::LeftParen) {
            parens.push_back(k);
        } else if (token.type == Type::RightParen && !parens.empty()) {
            m_partner[size_t(k)] = parens.back();
            m_partner[size_t(parens.back())] = k;
            parens.pop_back();
        } else if (token.isAny({"CASE", "BEGIN"})) {
            blocks.push_back(k);
        } else if (token.is("END") && !blocks.empty()) {
            if (at(blocks.back()).is("CASE")) {
                m_partner[size_t(k)] = blocks.back();
                m_partner[size_t(blocks.back())] = k;
            }
            blocks.pop_back();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Concatenation. SQLite's || binds tighter than any other binary operator, so its operands are
// single terms: a literal, a parameter, a name, a call, a parenthesised expression or a CASE, with
// an optional sign. Each part that may be NULL becomes ifnull(part, ''), and a chain that may come
// out empty is wrapped in nullif(chain, ''): Oracle's result in both cases. A chain with a part we
// cannot delimit is left as written.

// Words that never end or start a term; before "(" they are no function name either.
const std::initializer_list<const char *> kExpressionKeywords = {
    "SELECT",  "FROM",  "WHERE",   "AND",    "OR",     "NOT",       "IN",    "EXISTS",   "ON",     "WHEN",
    "THEN",    "ELSE",  "BY",      "HAVING", "VALUES", "JOIN",      "AS",    "DISTINCT", "ALL",    "ANY",
    "SOME",    "LIKE",  "BETWEEN", "IS",     "UNION",  "INTERSECT", "MINUS", "EXCEPT",   "RETURN", "SET",
    "INTO",    "USING", "WITH",    "PRIOR",  "ESCAPE", "RETURNING", "OVER",  "WITHIN",   "TABLE",  "LATERAL",
    "GROUP",   "ORDER", "UNIQUE",  "ASC",    "DESC",   "NULLS",     "FOR",   "CONNECT",  "START",  "BEGIN",
    "DEFAULT", "CHECK", "KEEP",    "CASE",   "END"};

bool Rewriter::functionNameAt(int k) const
{
    return has(k) &&
           (at(k).type == Type::QuotedIdentifier || (at(k).isWord() && !at(k).isAny(kExpressionKeywords)));
}

bool Rewriter::endsOperand(int k) const
{
    if (!has(k)) return false;
    switch (at(k).type) {
    case Type::RightParen:
    case Type::String:
    case Type::Number:
    case Type::Parameter:
    case Type::QuotedIdentifier:
        return true;
    case Type::Word:
        return at(k).is("END") || !at(k).isAny(kExpressionKeywords);
    default:
        return false;
    }
}

int Rewriter::chainStartAny(int k) const
{
    while (typeAt(k - 1, Type::Dot) && has(k - 2) &&
           (at(k - 2).isWord() || at(k - 2).type == Type::QuotedIdentifier))
        k -= 2;
    return k;
}

int Rewriter::chainEndAny(int k) const
{
    while (typeAt(k + 1, Type::Dot) && has(k + 2) &&
           (at(k + 2).isWord() || at(k + 2).type == Type::QuotedIdentifier))
        k += 2;
    return k;
}

// The last significant index of the term that starts at `k`, or -1.
int Rewriter::operandEnd(int k) const
{
    if (has(k) && (at(k).isOperator("-") || at(k).isOperator("+"))) ++k;
    if (!has(k)) return -1;
    const Token &token = at(k);
    switch (token.type) {
    case Type::LeftParen:
        return m_partner[size_t(k)];
    case Type::String:
    case Type::Number:
    case Type::Parameter:
        return k;
    case Type::Word:
        if (token.is("CASE")) return m_partner[size_t(k)];
        if (token.is("DATE") && typeAt(k + 1, Type::String)) return k + 1;
        if (token.isAny(kExpressionKeywords)) return -1;
        [[fallthrough]];
    case Type::QuotedIdentifier: {
        int end = chainEndAny(k);
        if (typeAt(end + 1, Type::LeftParen) && !outerJoinMarker(end + 1)) {
            end = m_partner[size_t(end + 1)];
            if (end >= 0 && wordAt(end + 1, "OVER") && typeAt(end + 2, Type::LeftParen))
                end = m_partner[size_t(end + 2)];
        }
        return end;
    }
    default:
        return -1;
    }
}

// The first significant index of the term that ends at `k`, or -1.
int Rewriter::operandStart(int k) const
{
    if (!has(k)) return -1;
    int start = -1;
    const Token &token = at(k);
    switch (token.type) {
    case Type::RightParen: {
        const int open = m_partner[size_t(k)];
        if (open < 0) return -1;
        start = open;
        if (wordAt(open - 1, "OVER") && typeAt(open - 2, Type::RightParen)) {
            // an analytic call: f(x) OVER (...)
            const int call = m_partner[size_t(open - 2)];
            if (call < 0 || !functionNameAt(call - 1)) return -1;
            start = chainStartAny(call - 1);
        } else if (functionNameAt(open - 1)) {
            start = chainStartAny(open - 1);
        }
        break;
    }
    case Type::String:
        start = wordAt(k - 1, "DATE") && !typeAt(k - 2, Type::Dot) ? k - 1 : k;
        break;
    case Type::Number:
    case Type::Parameter:
        start = k;
        break;
    case Type::Word:
        if (token.is("END")) {
            start = m_partner[size_t(k)];
            if (start < 0) return -1;
            break;
        }
        if (token.isAny(kExpressionKeywords)) return -1;
        [[fallthrough]];
    case Type::QuotedIdentifier:
        start = chainStartAny(k);
        break;
    default:
        return -1;
    }
    // a sign that is no binary operator belongs to the term
    if (has(start - 1) && (at(start - 1).isOperator("-") || at(start - 1).isOperator("+")) &&
        !endsOperand(start - 2))
        --start;
    return start;
}

// A literal that can be neither NULL nor empty: a number or a string with characters.
bool Rewriter::neverNullOrEmpty(int from, int to) const
{
    if (from + 1 == to && (at(from).isOperator("-") || at(from).isOperator("+"))) ++from;
    return from == to &&
           (at(from).type == Type::Number || (at(from).type == Type::String && at(from).text.size() > 2));
}

void Rewriter::rewriteConcatenations(int from)
{
    std::vector<bool> seen(size_t(count()), false);
    for (int k = from; k < count(); ++k) {
        if (!at(k).isOperator("||") || seen[size_t(k)]) continue;
        std::vector<std::pair<int, int>> parts;
        const int start = operandStart(k - 1);
        bool readable = start >= from;
        if (readable) parts.emplace_back(start, k - 1);
        for (int op = k; has(op) && at(op).isOperator("||");) {
            seen[size_t(op)] = true;
            const int end = operandEnd(op + 1);
            if (end < 0) {
                readable = false;
                break;
            }
            parts.emplace_back(op + 1, end);
            op = end + 1;
        }
        if (!readable) continue;
        const bool mayBeEmpty =
            std::none_of(parts.begin(), parts.end(), [&](const std::pair<int, int> &part) {
                return neverNullOrEmpty(part.first, part.second);
            });
        static const QString kClose = QStringLiteral(", '')");
        if (!sqlite()) {
            // concat() skips NULL arguments and takes any type; a bare parameter has no type of its
            // own there, so it is read as text.
            edit(start).prefix += mayBeEmpty ? QStringLiteral("nullif(pg_catalog.concat(")
                                             : QStringLiteral("pg_catalog.concat(");
            for (size_t i = 0; i < parts.size(); ++i) {
                const auto [first, last] = parts[i];
                if (i > 0) edit(first - 1).out = QStringLiteral(",");
                if (first == last && at(first).type == Type::Parameter) {
                    edit(first).prefix += QStringLiteral("CAST(");
                    edit(last).suffix += QStringLiteral(" AS text)");
                }
            }
            edit(parts.back().second).suffix +=
                mayBeEmpty ? QStringLiteral(")") + kClose : QStringLiteral(")");
            continue;
        }
        if (mayBeEmpty) edit(start).prefix += QStringLiteral("nullif(");
        for (const auto &[first, last] : parts) {
            if (neverNullOrEmpty(first, last)) continue;
            edit(first).prefix += QStringLiteral("ifnull(");
            edit(last).suffix += kClose;
        }
        if (mayBeEmpty) edit(parts.back().second).suffix += kClose;
    }
}

EngineStatement Rewriter::run()
{
    if (count() == 0) fail(QStringLiteral("Instrução SQL vazia antes do ';'"));
    const Token &first = at(0);
    m_kind = kindOf(first);

    if (first.is("CREATE") && wordAt(1, "SEQUENCE")) return createSequence();
    if (first.is("DROP") && wordAt(1, "SEQUENCE")) return dropSequence();
    if (first.is("SET") && wordAt(1, "ROLE")) return setRole();
    if (first.is("COMMIT") || first.is("ROLLBACK"))
        return EngineStatement{m_kind, first.text.toUpper(), {}, {}};
    if (first.is("CALL")) {
        if (!has(1) || !at(1).isWord()) fail(QStringLiteral("CALL without a procedure name"));
        edit(0).dropped = true;
        return runCall(1);
    }
    if (first.is("TRUNCATE") && wordAt(1, "TABLE")) {
        // SQLite has no TRUNCATE; an unfiltered DELETE is its equivalent.
        edit(0).out = QStringLiteral("DELETE");
        edit(1).out = QStringLiteral("FROM");
        const int next = tableReference(2, AliasMode::None);
        for (int k = next; k < count(); ++k)
            edit(k).dropped = true; // STORAGE clauses and the like
        return EngineStatement{Kind::Dml, output(), {}, {}};
    }

    rewriteExpressions(0);
    rewriteConcatenations(0);
    EngineStatement statement;
    statement.kind = m_kind;
    statement.sql = output();
    statement.parameters = m_parameters;
    return statement;
}

EngineStatement Rewriter::runCall(int chainStart)
{
    const int end = chainEnd(chainStart);
    const bool withArguments = typeAt(end + 1, Type::LeftParen);
    int after = end + 1;
    if (withArguments) {
        int depth = 0;
        for (; after < count(); ++after) {
            if (at(after).type == Type::LeftParen)
                ++depth;
            else if (at(after).type == Type::RightParen && --depth == 0)
                break;
        }
        ++after;
    }
    if (after < count())
        fail(QStringLiteral(
                 "Statement in a block not supported by the bridge (only procedure calls and DML): ") +
             at(chainStart).text);
    mangle(chainStart, end);
    edit(chainStart).prefix = QStringLiteral("SELECT ");
    if (!withArguments) edit(edit(end).dropped ? chainStart : end).out += QStringLiteral("()");
    m_kind = Kind::Call;
    rewriteExpressions(end + 1);
    rewriteConcatenations(end + 1);
    EngineStatement statement;
    statement.kind = Kind::Call;
    statement.sql = output();
    statement.parameters = m_parameters;
    return statement;
}

void Rewriter::rewriteExpressions(int from)
{
    m_frames.assign(1, Frame{});
    for (int k = from; k < count(); ++k) {
        Frame &frame = m_frames.back();
        switch (at(k).type) {
        case Type::LeftParen:
            m_frames.push_back(Frame{});
            break;
        case Type::RightParen:
            if (m_frames.size() > 1) m_frames.pop_back();
            break;
        case Type::Comma:
            if (m_inSet && m_frames.size() == 1)
                k = setTarget(k + 1);
            else if (frame.inFrom)
                k = tableReference(k + 1, frame.query ? AliasMode::Select : AliasMode::None) - 1;
            break;
        case Type::Parameter:
            edit(k).out = (sqlite() ? QLatin1Char('?') : QLatin1Char('$')) +
                          QString::number(parameterIndex(at(k).parameterName()));
            break;
        case Type::String:
            // Oracle has no empty string: '' is NULL, in comparisons as in values.
            if (at(k).text == QLatin1String("''")) edit(k).out = QStringLiteral("NULL");
            break;
        case Type::Word:
            k = word(k);
            break;
        default:
            break;
        }
    }
}

// Handles the word at `k`; returns the last significant index it consumed.
int Rewriter::word(int k)
{
    Frame &frame = m_frames.back();
    const Token &token = at(k);
    const bool ddl = m_kind == Kind::Ddl;
    const bool topLevel = m_frames.size() == 1;

    if (token.is("SELECT")) {
        frame.query = true;
        frame.inFrom = false;
        return k;
    }
    // SQLite locks the whole file for a write, inside the transaction that reads: a row lock has no
    // form there and needs none.
    if (sqlite() && topLevel && frame.query && token.is("FOR") && wordAt(k + 1, "UPDATE")) {
        edit(k).dropped = true;
        edit(k + 1).dropped = true;
        if (!wordAt(k + 2, "NOWAIT")) return k + 1;
        edit(k + 2).dropped = true;
        return k + 2;
    }
    if (token.is("FROM")) {
        if (frame.query) {
            if (wordAt(k + 1, "DUAL") && endsFromClause(k + 2)) {
                dropFromDual(k);
                return k + 1;
            }
            frame.inFrom = true;
            return tableReference(k + 1, AliasMode::Select) - 1;
        }
        if (topLevel && k == 1 && at(0).is("DELETE")) return tableReference(k + 1, AliasMode::Dml) - 1;
        if (ddl) // DELETE FROM inside a trigger body
            return tableReference(k + 1, AliasMode::None) - 1;
        return k; // EXTRACT(x FROM d) and the like
    }
    if (token.is("SET") && topLevel && at(0).is("UPDATE")) {
        m_inSet = true;
        return setTarget(k + 1);
    }
    if (topLevel && token.isAny({"WHERE", "RETURNING"})) m_inSet = false;
    if (token.isAny(kClauseWords)) {
        frame.inFrom = false;
        if (token.is("MINUS")) edit(k).out = QStringLiteral("EXCEPT");
        return k;
    }
    if (token.is("JOIN") && frame.query) return tableReference(k + 1, AliasMode::Select) - 1;
    if (token.is("INTO") && !frame.query) return tableReference(k + 1, AliasMode::None) - 1;
    if (token.is("UPDATE") && ((k == 0 && topLevel) || (ddl && has(k + 1) && !at(k + 1).isAny({"ON", "OF"}))))
        return tableReference(k + 1, k == 0 ? AliasMode::Dml : AliasMode::None) - 1;
    if (token.is("DELETE") && k == 0 && topLevel) {
        if (has(1) && !wordAt(1, "FROM")) {
            // Oracle's DELETE table WHERE ...: SQLite needs the FROM.
            edit(1).prefix = QStringLiteral("FROM ");
            return tableReference(1, AliasMode::Dml) - 1;
        }
        return k;
    }
    if (ddl && !frame.query && token.isAny({"TABLE", "VIEW", "INDEX", "TRIGGER", "REFERENCES", "ON"})) {
        int next = k + 1;
        // CREATE TABLE IF NOT EXISTS a.b, CREATE UNIQUE INDEX ...
        while (has(next) && at(next).isAny({"IF", "NOT", "EXISTS"}))
            ++next;
        return tableReference(next, AliasMode::None) - 1;
    }
    if (!ddl && token.is("DATE") && typeAt(k + 1, Type::String)) {
        // ANSI date literal DATE 'YYYY-MM-DD'
        edit(k).out =
            sqlite() ? QStringLiteral("ora_to_date(") + at(k + 1).text + QStringLiteral(", 'YYYY-MM-DD')")
                     : QStringLiteral("CAST(") + at(k + 1).text + QStringLiteral(" AS timestamp(0))");
        dropAfter(k, k + 1);
        return k + 1;
    }

    // An expression: a name, alias.column, schema.function(...), package function or sequence.
    const int end = chainEnd(k);
    const int parts = (end - k) / 2 + 1;
    const bool call = typeAt(end + 1, Type::LeftParen) && !outerJoinMarker(end + 1);
    const Token &last = at(end);
    if (parts >= 2 && (last.is("NEXTVAL") || last.is("CURRVAL"))) {
        const QString sequence = chainParts(k, end - 2).join(QLatin1Char('.')).toLower();
        const QString function = sqlite() ? QStringLiteral("ora_") : QString();
        edit(k).out = function +
                      (last.is("NEXTVAL") ? QStringLiteral("nextval(") : QStringLiteral("currval(")) +
                      sqlQuote(sequence) + QLatin1Char(')');
        dropAfter(k, end);
        return end;
    }
    if (parts >= 2 && call) {
        mangle(k, end);
        return end;
    }
    if (parts == 3) {
        // A package function called without arguments: KELVO.PKG_KELVO.GET_EMPRESA.
        mangle(k, end);
        edit(k).out += QStringLiteral("()");
        return end;
    }
    if (parts >= 2) return end; // alias.column
    if (call) {
        const QString function =
            sqlite() ? sqliteFunction(token.text.toUpper()) : postgresFunction(token.text.toUpper());
        if (!function.isEmpty()) edit(k).out = function;
        return k;
    }
    const QString schema = sqlite() ? QString() : QStringLiteral("compat.");
    if (token.is("SYSDATE"))
        edit(k).out = schema + QStringLiteral("ora_sysdate()");
    else if (token.is("USER"))
        edit(k).out = schema + QStringLiteral("ora_user()");
    return k;
}

// A table name where one is expected. Returns the significant index after it.
int Rewriter::tableReference(int k, AliasMode mode)
{
    if (!sqlite() && typeAt(k, Type::LeftParen) && m_partner[size_t(k)] > k) {
        // PostgreSQL wants a name for a subquery in FROM; Oracle does not.
        const int close = m_partner[size_t(k)];
        const int next = close + 1;
        const bool aliased = has(next) && (at(next).is("AS") || at(next).type == Type::QuotedIdentifier ||
                                           (at(next).isWord() && !at(next).isAny(kNotAliasWords)));
        if (!aliased) edit(close).suffix += QStringLiteral(" AS subconsulta_%1").arg(close);
        return k;
    }
    if (!has(k) || !at(k).isWord() || at(k).isAny({"LATERAL", "ONLY"})) return k;
    const int end = chainEnd(k);
    const int parts = (end - k) / 2 + 1;
    const int next = end + 1;
    const bool aliased = has(next) && (at(next).is("AS") || at(next).type == Type::QuotedIdentifier ||
                                       (at(next).isWord() && !at(next).isAny(kNotAliasWords)));

    if (parts == 1 && at(k).is("DUAL") && mode == AliasMode::Select) {
        // DUAL among other tables (the lone FROM DUAL is dropped before we get here).
        edit(k).out =
            QStringLiteral("(SELECT 'X' AS DUMMY)") + (aliased ? QString() : QStringLiteral(" dual"));
        return next;
    }
    if (parts >= 2) mangle(k, end);
    if (mode == AliasMode::Dml && aliased && !at(next).is("AS"))
        edit(next).prefix = QStringLiteral("AS "); // SQLite's UPDATE/DELETE want AS before an alias
    if (sqlite() && !aliased && parts >= 2 &&
        (mode == AliasMode::Select || (mode == AliasMode::Dml && usedAsQualifier(at(end).text)))) {
        // Keep "table.column" references working: the mangled table answers to its Oracle name.
        const QString alias = at(end).text.toLower();
        edit(k).out += (mode == AliasMode::Dml ? QStringLiteral(" AS ") : QStringLiteral(" ")) + alias;
    }
    return next;
}

bool Rewriter::usedAsQualifier(const QString &name) const
{
    for (int k = 0; k + 1 < count(); ++k) {
        if (at(k).isWord() && at(k).text.compare(name, Qt::CaseInsensitive) == 0 &&
            typeAt(k + 1, Type::Dot) && !(k > 0 && typeAt(k - 1, Type::Dot)))
            return true;
    }
    return false;
}

// Oracle accepts "SET alias.column = ...", SQLite only the bare column.
int Rewriter::setTarget(int k)
{
    if (has(k) && at(k).isWord() && chainEnd(k) == k + 2 && has(k + 3) && at(k + 3).isOperator("=")) {
        edit(k).dropped = true;
        edit(k + 1).dropped = true;
        return k + 2;
    }
    return k - 1;
}

void Rewriter::dropFromDual(int fromKeyword)
{
    // Drop the blanks before FROM too, unless they end a "--" comment.
    int first = m_sig[fromKeyword];
    while (first > 0 && m_edits[first - 1].token.type == Type::Whitespace &&
           !(first > 1 && m_edits[first - 2].token.type == Type::Comment &&
             m_edits[first - 2].token.text.startsWith(QLatin1String("--"))))
        --first;
    for (int i = first; i <= m_sig[fromKeyword + 1]; ++i)
        m_edits[i].dropped = true;
}

EngineStatement Rewriter::createSequence()
{
    if (!has(2) || !at(2).isWord()) fail(QStringLiteral("CREATE SEQUENCE without a name"));
    const int end = chainEnd(2);
    const QString name = chainParts(2, end).join(QLatin1Char('.')).toLower();
    if (!sqlite()) {
        // PostgreSQL has sequences; only Oracle's options it does not know (NOCACHE, ...) go.
        for (int k = end + 1; k < count(); ++k)
            if (at(k).isAny({"NOCACHE", "NOCYCLE", "NOORDER", "ORDER", "NOMAXVALUE", "NOMINVALUE"}))
                edit(k).dropped = true;
        return EngineStatement{Kind::Ddl, output(), {}, {}};
    }
    qint64 start = 1;
    qint64 increment = 1;
    auto number = [&](int k, qint64 *value) {
        bool negative = false;
        if (has(k) && (at(k).isOperator("-") || at(k).isOperator("+"))) {
            negative = at(k).isOperator("-");
            ++k;
        }
        bool ok = false;
        const qint64 parsed = has(k) ? at(k).text.toLongLong(&ok) : 0;
        if (!ok) fail(QStringLiteral("CREATE SEQUENCE: integer expected"));
        *value = negative ? -parsed : parsed;
        return k;
    };
    for (int k = end + 1; k < count(); ++k) {
        if (at(k).is("START") && wordAt(k + 1, "WITH"))
            k = number(k + 2, &start);
        else if (at(k).is("INCREMENT") && wordAt(k + 1, "BY"))
            k = number(k + 2, &increment);
        else if (at(k).isAny({"MINVALUE", "MAXVALUE", "CACHE"}))
            ++k; // their values do not matter to a single-writer engine
        // NOCACHE, NOCYCLE, ORDER, ... are ignored
    }
    EngineStatement statement;
    statement.kind = Kind::Ddl;
    statement.sql = QStringLiteral("INSERT OR IGNORE INTO ora__sequences(name, last_value, increment) "
                                   "VALUES (%1, %2, %3)")
                        .arg(sqlQuote(name))
                        .arg(start - increment)
                        .arg(increment);
    return statement;
}

EngineStatement Rewriter::dropSequence()
{
    if (!has(2) || !at(2).isWord()) fail(QStringLiteral("DROP SEQUENCE without a name"));
    const QString name = chainParts(2, chainEnd(2)).join(QLatin1Char('.')).toLower();
    if (!sqlite()) return EngineStatement{Kind::Ddl, QStringLiteral("DROP SEQUENCE ") + name, {}, {}};
    EngineStatement statement;
    statement.kind = Kind::Ddl;
    statement.sql = QStringLiteral("DELETE FROM ora__sequences WHERE name = %1").arg(sqlQuote(name));
    return statement;
}

EngineStatement Rewriter::setRole()
{
    auto name = [&](int k) {
        if (!has(k) ||
            (!at(k).isWord() && at(k).type != Type::QuotedIdentifier && at(k).type != Type::String))
            fail(QStringLiteral("SET ROLE: name expected"));
        const Token &token = at(k);
        if (token.type == Type::QuotedIdentifier)
            return token.text.mid(1, token.text.size() - 2)
                .replace(QLatin1String("\"\""), QLatin1String("\""));
        if (token.type == Type::String) return token.stringValue();
        return token.text;
    };
    const QString role = name(2);
    QVariant password;
    int k = 3;
    if (wordAt(3, "IDENTIFIED") && wordAt(4, "BY")) {
        password = name(5);
        k = 6;
    }
    if (has(k)) fail(QStringLiteral("SET ROLE: only one role with its password is supported"));
    EngineStatement statement;
    statement.kind = Kind::Call;
    if (sqlite()) {
        statement.sql = QStringLiteral("SELECT ora_set_role(%1, %2)")
                            .arg(sqlQuote(role),
                                 password.isNull() ? QStringLiteral("NULL") : sqlQuote(password.toString()));
    } else {
        // The password travels bound, under a name that the SQL log masks.
        statement.sql =
            QStringLiteral("SELECT compat.ora_set_role(%1, CAST($1 AS text))").arg(sqlQuote(role));
        statement.parameters = {QString::fromLatin1(kRolePasswordParameter)};
        statement.fixedValues.insert(statement.parameters.front(), password);
    }
    return statement;
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks

// The statements between BEGIN and END, split at top-level semicolons.
std::vector<Tokens> blockStatements(const Tokens &tokens, const QString &text)
{
    std::vector<int> sig = significantIndexes(tokens);
    int last = int(sig.size()) - 1;
    while (last > 0 && (tokens[sig[last]].isOperator("/") || tokens[sig[last]].type == Type::Semicolon))
        --last;
    // END or END name
    if (last > 0 && !tokens[sig[last]].is("END") && tokens[sig[last - 1]].is("END")) --last;
    if (last <= 0 || !tokens[sig[last]].is("END"))
        throw Error(QStringLiteral("Block without END"), text, Error::Kind::Syntax);

    std::vector<Tokens> statements;
    Tokens current;
    int depth = 0;
    for (int i = sig[0] + 1; i < sig[last]; ++i) {
        const Token &token = tokens[i];
        if (token.type == Type::LeftParen)
            ++depth;
        else if (token.type == Type::RightParen)
            --depth;
        if (depth == 0 && token.type == Type::Semicolon) {
            statements.push_back(trimmedTrivia(current));
            current.clear();
        } else {
            current.push_back(token);
        }
    }
    current = trimmedTrivia(current);
    if (!significantIndexes(current).empty())
        throw Error(QStringLiteral("Missing ';' before END in block"), text, Error::Kind::Syntax);
    std::erase_if(statements, [](const Tokens &s) { return significantIndexes(s).empty(); });
    return statements;
}

bool isDmlWord(const Token &token)
{
    return token.isAny({"INSERT", "UPDATE", "DELETE", "MERGE"});
}

Translation translateBlock(const Tokens &tokens, const QString &text, Dialect dialect)
{
    Translation translation;
    translation.block = true;
    for (const Tokens &part : blockStatements(tokens, text)) {
        const std::vector<int> sig = significantIndexes(part);
        const Token &first = part[sig[0]];
        if (first.is("NULL") && sig.size() == 1) continue;
        if (first.is("COMMIT") && sig.size() == 1) {
            translation.statements.append(EngineStatement{Kind::Commit, QStringLiteral("COMMIT"), {}, {}});
            continue;
        }
        if (first.is("ROLLBACK") && sig.size() == 1) {
            translation.statements.append(
                EngineStatement{Kind::Rollback, QStringLiteral("ROLLBACK"), {}, {}});
            continue;
        }
        if (isDmlWord(first)) {
            translation.statements.append(Rewriter(part, text, dialect).run());
            continue;
        }
        const bool callable =
            first.isWord() && !first.isAny({"SELECT", "BEGIN", "DECLARE", "IF", "LOOP", "FOR", "WHILE",
                                            "EXCEPTION", "RETURN", "RAISE", "EXECUTE", "OPEN", "FETCH",
                                            "CLOSE", "EXIT", "GOTO", "CASE", "SAVEPOINT", "SET"});
        if (!callable)
            throw Error(
                QStringLiteral("%1 inside a block is not supported by the bridge").arg(first.text.toUpper()),
                text, Error::Kind::Syntax);
        translation.statements.append(Rewriter(part, text, dialect).runCall(0));
    }
    return translation;
}

// Deeper nesting than any real statement has; the rewrite recurses once per level, and SQLite
// refuses a far shallower expression tree anyway.
constexpr int kMaxNesting = 1000;

// What no dialect may get: nesting past the limit, and parameters that the engine would number
// by itself. A bare "?" takes the next number, which is the place of a named parameter's value.
void checkReadable(const Tokens &tokens, const QString &text, Dialect dialect)
{
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (token.type == Type::LeftParen) {
            if (++depth > kMaxNesting)
                throw Error(
                    QStringLiteral("Instrução SQL com mais de %1 níveis de parênteses").arg(kMaxNesting),
                    text, Error::Kind::Syntax);
        } else if (token.type == Type::RightParen) {
            --depth;
        } else if (token.isOperator("?") || (((dialect == Dialect::SQLite && token.isOperator("@")) ||
                                              (dialect != Dialect::Oracle && token.isOperator("$"))) &&
                                             i + 1 < tokens.size() && !tokens[i + 1].isTrivia())) {
            // "@name", "$name" and "$1" are the engines' own parameter forms: never bound here
            throw Error(QStringLiteral("Parâmetro sem nome (%1) na instrução SQL: use um parâmetro com nome, "
                                       "como :NOME")
                            .arg(token.text),
                        text, Error::Kind::Syntax);
        }
    }
}

Translation translateUncached(const QString &text, Dialect dialect)
{
    const Tokens tokens = sql::tokenize(text);
    checkReadable(tokens, text, dialect);
    const std::vector<int> sig = significantIndexes(tokens);
    Translation translation;
    if (sig.empty()) return translation; // only comments: nothing to run
    const Token &first = tokens[sig[0]];
    const bool block = first.isAny({"BEGIN", "DECLARE"});

    if (dialect == Dialect::Oracle) {
        EngineStatement statement;
        statement.sql = text;
        statement.parameters = upperParameterNames(tokens);
        if (block) {
            translation.block = true;
            statement.kind = Kind::Call;
            try {
                // A block of DML only is reported as DML; anything else Oracle runs as a call.
                const std::vector<Tokens> parts = blockStatements(tokens, text);
                if (!parts.empty() && std::all_of(parts.begin(), parts.end(), [](const Tokens &part) {
                        return isDmlWord(part[significantIndexes(part)[0]]);
                    }))
                    statement.kind = Kind::Dml;
            } catch (const Error &) {
                // PL/SQL we do not read: Oracle will judge it
            }
        } else {
            statement.kind = kindOf(first);
            if (statement.kind == Kind::Select) statement.columnHints = sql::columnHints(tokens);
        }
        translation.statements.append(statement);
        return translation;
    }

    if (first.is("DECLARE"))
        throw Error(QStringLiteral("DECLARE blocks are not supported by the bridge"), text,
                    Error::Kind::Syntax);
    if (block) return translateBlock(tokens, text, dialect);

    EngineStatement statement = Rewriter(tokens, text, dialect).run();
    if (statement.kind == Kind::Select) statement.columnHints = sql::columnHints(tokens);
    translation.statements.append(statement);
    return translation;
}

// Forms reopen the same statements all the time; translating once is enough.
class TranslationCache
{
public:
    bool find(const QString &key, Translation *translation)
    {
        std::lock_guard lock(m_mutex);
        if (const Translation *cached = m_cache.object(key)) {
            *translation = *cached;
            return true;
        }
        return false;
    }
    void insert(const QString &key, const Translation &translation)
    {
        std::lock_guard lock(m_mutex);
        m_cache.insert(key, new Translation(translation));
    }

private:
    std::mutex m_mutex;
    QCache<QString, Translation> m_cache{1000};
};

TranslationCache &cache()
{
    static TranslationCache instance;
    return instance;
}

} // namespace

Translation translate(const QString &oracleSql, Dialect dialect)
{
    const QString key = QString::number(int(dialect)) + QLatin1Char('\x1f') + oracleSql;
    Translation translation;
    if (cache().find(key, &translation)) return translation;
    translation = translateUncached(oracleSql, dialect);
    cache().insert(key, translation);
    return translation;
}

QStringList parameterNames(const QString &oracleSql)
{
    // Forms set the same long statements again and again; reading one costs a tokenizer pass.
    static QHash<QString, QStringList> known; // the layer runs on one thread
    const auto found = known.constFind(oracleSql);
    if (found != known.constEnd()) return *found;
    if (known.size() >= 256) // statements built at run time must not pile up
        known.clear();
    QStringList names;
    QSet<QString> seen;
    for (const Token &token : sql::tokenize(oracleSql)) {
        if (token.type != Type::Parameter) continue;
        const QString name = token.parameterName();
        if (!seen.contains(name.toUpper())) {
            seen.insert(name.toUpper());
            names.append(name);
        }
    }
    known.insert(oracleSql, names);
    return names;
}

} // namespace db
