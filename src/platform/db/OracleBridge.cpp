#include "platform/db/OracleBridge.h"

#include "platform/db/BridgeRewriter.h"

#include "platform/db/Error.h"
#include "platform/db/SqlColumnHints.h"
#include "platform/db/SqlTokenizer.h"

#include <algorithm>
#include <mutex>
#include <QCache>
#include <QHash>
#include <QSet>

namespace db {

namespace bridge {

QString sqlQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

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

} // namespace bridge

namespace {

using namespace bridge;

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
