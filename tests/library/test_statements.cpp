// Every statement compiled into the library, prepared on every engine this machine can start, so a
// statement an engine rejects fails here and not in front of a user. Statements that forms edit at
// run time are prepared as stored, with their marker comments. A few are pieces the code completes: a
// condition (the text does not begin a statement) is tried after WHERE, and a %N slot, which the code
// fills with a number or a column of its own, is tried as NULL.

#include "suite_database.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/Statements.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// An engine and the suite database it serves. Another engine joins the list with the connection
// that opens the same suite database on it.
struct Engine
{
    std::string name;
    std::function<db::Database &()> database;
};

const std::vector<Engine> &engines()
{
    static const std::vector<Engine> list{
        {"SQLite",
         [] () -> db::Database & {
             static testsupport::SuiteDatabase suite;
             return suite.database();
         }},
    };
    return list;
}

std::vector<QString> names()
{
    const QStringList all = db::statementNames();
    return {all.begin(), all.end()};
}

class StatementTest : public ::testing::TestWithParam<QString>
{
};

TEST_P(StatementTest, PreparesOnEveryEngine)
{
    const QString name = GetParam();
    QString text = db::statement(name);
    text.replace(QRegularExpression(QStringLiteral("%[1-9]")), QStringLiteral("NULL"));
    static const QRegularExpression statementStart(
        QStringLiteral(R"(^\s*(select|insert|update|delete|with|begin|declare|call|set|merge|lock)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!statementStart.match(text).hasMatch()) text = QStringLiteral("select 1 from dual where ") + text;
    for (const Engine &engine : engines()) {
        SCOPED_TRACE(engine.name);
        try {
            db::Connection &connection = engine.database().connection();
            const db::Translation translation = db::translate(text, connection.dialect());
            for (const db::EngineStatement &statement : translation.statements)
                connection.prepare(statement);
        } catch (const db::Error &error) {
            ADD_FAILURE() << name.toStdString() << " on " << engine.name << ": " << error.message().toStdString()
                          << "\n" << error.statement().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Library, StatementTest, ::testing::ValuesIn(names()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             QString id = info.param;
                             for (QChar &c : id)
                                 if (!c.isLetterOrNumber()) c = QLatin1Char('_');
                             return id.toStdString();
                         });

} // namespace
