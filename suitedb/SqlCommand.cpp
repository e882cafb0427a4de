// suitedb sql: runs one Oracle-dialect statement through the dialect bridge, as the library does.

#include "suitedb/Commands.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"

#include <cstdio>
#include <QRegularExpression>

namespace suitedb::cli {

namespace {

// Text of one value for the tab-separated output. NULL and an empty text both come out as an empty
// cell.
QString cell(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return db::formatDateTime(value.toDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    case QMetaType::Double: {
        db::FormatSettings plain;
        plain.decimalSeparator = QLatin1Char('.');
        return db::floatToText(value.toDouble(), plain);
    }
    case QMetaType::QByteArray:
        // Binary content is never printed, only its size: 16 bytes show as "<16 bytes>".
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        // One row per line: line breaks and tabs inside a text would break the columns.
        return value.toString()
            .replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

// A parameter typed on the command line: a date (dd/mm/yyyy [hh:mm[:ss]]), a number, or a text.
QVariant typedValue(const QString &text)
{
    // Order matters: whatever reads as a date is bound as one before the number pattern is tried.
    const QDateTime date = db::textToDateTime(text);
    if (date.isValid()) return date;
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
    // "1.5" and "-3" become doubles, and "007" becomes 7. "1,5" and "1e3" do not fit the pattern
    // and stay text.
    if (number.match(text).hasMatch()) return text.toDouble();
    return text;
}

} // namespace

// Returns 0 on success, 1 when the database or the statement fails, and 2 for wrong usage, which
// is detected before any database is opened.
int sql(const QStringList &arguments)
{
    QString path, server, user = QStringLiteral("DEMO"), company, statement;
    QHash<QString, QVariant> params;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Takes the following argument as the option's value and moves i onto it, so the loop does
        // not read it again. The value is taken even if it starts with "--". At the end of the
        // list it returns false and leaves target alone.
        auto next = [&](QString &target) {
            if (i + 1 >= arguments.size()) return false;
            target = arguments[++i];
            return true;
        };
        QString value;
        if (arg == QLatin1String("--path")) {
            // The comma operator prints the message first and then makes 2 the returned value.
            if (!next(path)) return printError(QStringLiteral("--path precisa de um arquivo.")), 2;
        } else if (arg == QLatin1String("--pg")) {
            if (!next(server))
                return printError(
                           QStringLiteral("--pg precisa de uma conexão (postgresql://... ou CONEXÃO).")),
                       2;
        } else if (arg == QLatin1String("--user")) {
            if (!next(user)) return printError(QStringLiteral("--user precisa de um nome.")), 2;
        } else if (arg == QLatin1String("--company")) {
            if (!next(company)) return printError(QStringLiteral("--company precisa de um número.")), 2;
        } else if (arg == QLatin1String("--param")) {
            if (!next(value) || !value.contains(QLatin1Char('=')))
                return printError(QStringLiteral("--param precisa de NOME=VALOR.")), 2;
            const int eq = value.indexOf(QLatin1Char('='));
            // Split at the first "=", so "NOME=a=b" gives NOME the value "a=b". Names are stored
            // in upper case, and a repeated name keeps its last value.
            params.insert(value.left(eq).trimmed().toUpper(), typedValue(value.mid(eq + 1)));
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Tested before the statement branch, so a statement cannot begin with an SQL "--"
            // comment.
            return printError(QStringLiteral("Opção desconhecida: %1").arg(arg)), 2;
        } else if (statement.isEmpty()) {
            statement = arg;
        } else {
            return printError(QStringLiteral("Informe uma única instrução (entre aspas).")), 2;
        }
    }
    // The two isEmpty() results are equal when both databases are given or neither is; exactly one
    // is required.
    if (path.isEmpty() == server.isEmpty() || statement.isEmpty())
        return printError(QStringLiteral(
                   "Informe o banco de dados (--path ARQUIVO ou --pg CONEXÃO) e uma instrução.")),
               2;
    bool companyOk = true;
    if (!company.isEmpty()) company.toDouble(&companyOk);
    if (!companyOk) return printError(QStringLiteral("Empresa inválida: %1").arg(company)), 2;
    try {
        // The same checks and messages as `check` and the host: a folder, an empty or a foreign
        // file is named for what it is before any statement runs.
        if (server.isEmpty()) {
            // Opened for its checks alone: the returned handle is dropped at once, which closes
            // this connection.
            suitedb::open(path);
            // Affects only connections opened afterwards, so it must come before the Database
            // below connects.
            installRoutines();
        }
        db::Database database(QStringLiteral("Data_Base"));
        database.setParams(
            {QStringLiteral("SERVER NAME=") + (server.isEmpty() ? path : db::postgresServerName(server)),
             QStringLiteral("USER NAME=") + user});
        if (!company.isEmpty()) {
            const double code = company.toDouble();
            // On the embedded engine the company lives in the connection's session, so it is set
            // through the same Database and ahead of the user's statement. Without --company,
            // GET_EMPRESA there answers 1. The block has a single parameter, so the binder ignores
            // the name.
            database.execute(QStringLiteral("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(:empresa); END;"),
                             [code](const QString &) { return QVariant(code); });
        }
        const db::ResultSet result = database.execute(statement, [&](const QString &name) -> QVariant {
            // A parameter without a value ends in exit code 1, not 2, because it is noticed only
            // while the statement is being bound. A --param that the statement does not use is
            // ignored.
            if (!params.contains(name))
                throw db::Error(QStringLiteral("Parâmetro %1 sem valor (use --param %1=VALOR).").arg(name));
            return params.value(name);
        });
        // A statement that yields no columns prints nothing, while a query without rows still
        // prints its header line.
        if (result.columns.isEmpty()) return 0;
        QStringList names;
        for (const db::ResultColumn &column : result.columns)
            names << column.name;
        printLine(names.join(QLatin1Char('\t')));
        for (const auto &row : result.rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells << cell(value);
            printLine(cells.join(QLatin1Char('\t')));
        }
        return 0;
    } catch (const db::Error &e) {
        // Caught ahead of std::exception because message() is already a QString and needs no
        // conversion from the local encoding.
        printError(e.message());
    } catch (const std::exception &e) {
        printError(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace suitedb::cli
