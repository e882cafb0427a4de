// The rewrite of one statement for SQLite or PostgreSQL. The two differ where an engine has no
// schemas (SQLite), in the placeholder form, in what stands for Oracle's built-ins and in how a
// concatenation skips its NULL parts.

#include "platform/db/BridgeRewriter.h"

#include "platform/db/Error.h"
#include "platform/db/SqlColumnHints.h"

#include <algorithm>

namespace db::bridge {

// The Rewriter's constructor applies the call-form rewrites its engine needs first.
Rewriter::Rewriter(const Tokens &tokens, const QString &statement, Dialect dialect)
    : m_statement(statement), m_dialect(dialect)
{
    // PostgreSQL reads TRIM(... FROM ...) and orders NULLs as Oracle does.
    const Tokens source = sqlite() ? addOracleNullOrdering(rewriteTrimFrom(tokens)) : rewriteDecode(tokens);
    for (const Token &token : source)
        m_edits.push_back(Edit{token, {}, {}, {}, false});
    for (int i = 0; i < int(m_edits.size()); ++i) {
        m_edits[size_t(i)].out = m_edits[size_t(i)].token.text;
        if (!m_edits[size_t(i)].token.isTrivia()) m_sig.push_back(i);
    }
    dropTerminator();
    pairBrackets();
}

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

} // namespace db::bridge
