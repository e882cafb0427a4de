// Feeds arbitrary text to the Oracle dialect bridge, for both dialects, and checks what it promises:
//  - it returns a translation or throws db::Error, nothing else, and never runs out of stack;
//  - what it writes for SQLite reads back as tokens, binds only numbered places ?1..?n where n is
//    the number of parameters it lists, and names no parameter of its own;
//  - the parameters it lists are distinct, and for Oracle they are parameterNames() in upper case.
// Built with libFuzzer by fuzz/CMakeLists.txt; bridge_replay runs the seed corpus as a test.

#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/SqlTokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QSet>

namespace {

[[noreturn]] void fail(const char *what, const QString &input, const QString &output)
{
    std::fprintf(stderr, "oracle bridge: %s\n  input  %s\n  output %s\n", what,
                 input.left(400).toUtf8().constData(), output.left(400).toUtf8().constData());
    std::abort();
}

void checkParameters(const db::EngineStatement &statement, const QString &input)
{
    if (QSet<QString>(statement.parameters.begin(), statement.parameters.end()).size() !=
        statement.parameters.size())
        fail("a parameter is listed twice", input, statement.parameters.join(QLatin1Char(',')));
}

void checkSqlite(const db::EngineStatement &statement, const QString &input)
{
    checkParameters(statement, input);
    db::sql::Tokens tokens;
    try {
        tokens = db::sql::tokenize(statement.sql);
    } catch (const db::Error &) {
        fail("the rewritten statement does not read back", input, statement.sql);
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        const db::sql::Token &token = tokens[i];
        if (token.type == db::sql::Token::Type::Parameter)
            fail("a named parameter is left for the engine", input, statement.sql);
        if (!token.isOperator("?")) continue;
        // the place's digits only: "?1.b" reads back as "?" and the number "1."
        int place = 0;
        if (i + 1 < tokens.size() && tokens[i + 1].type == db::sql::Token::Type::Number) {
            const QString &number = tokens[i + 1].text;
            for (qsizetype k = 0; k < number.size() && number[k].isDigit() && place <= 100000; ++k)
                place = place * 10 + number[k].digitValue();
        }
        if (place < 1 || place > statement.parameters.size())
            fail("a place binds no listed parameter", input, statement.sql);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const db::EngineStatement &statement : db::translate(input, db::Dialect::SQLite).statements)
            checkSqlite(statement, input);
    } catch (const db::Error &) {
        // refused with a reason: what the bridge promises for text it cannot take
    }
    try {
        const db::Translation translation = db::translate(input, db::Dialect::Oracle);
        QStringList names = db::parameterNames(input);
        for (QString &name : names)
            name = name.toUpper();
        for (const db::EngineStatement &statement : translation.statements) {
            if (statement.sql != input) fail("the Oracle text was changed", input, statement.sql);
            checkParameters(statement, input);
            if (statement.parameters != names)
                fail("parameters differ from parameterNames()", input,
                     statement.parameters.join(QLatin1Char(',')));
        }
    } catch (const db::Error &) {
    }
    return 0;
}
