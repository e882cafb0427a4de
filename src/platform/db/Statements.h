#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace db {

class Query;

// Statements of the library live in .sql files beside the unit that runs them, compiled in as
// resources under ":/sql/<unit>/<file>.sql" (see project_statements() in cmake/ProjectHelpers.cmake).
// A statement is named "<unit>/<file>", e.g. statement("U_OrdemServico/MainTable").
// Throws db::Error when no such statement was compiled in.
QString statement(const QString &name);

// The same statement as lines, without the empty one after the file's final line break: forms that
// edit a statement at run time work on its lines.
QStringList statementLines(const QString &name);

// A query on the shared connection over the statement "<unit>/<name>", named `name`, owned by `owner`.
Query *statementQuery(QObject *owner, const QString &unit, const QString &name);

// Every statement compiled into the program, by name, sorted: the test that prepares each of them
// on every engine walks this list.
QStringList statementNames();

} // namespace db
