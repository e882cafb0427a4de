#pragma once

#include "platform/db/Types.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// What the bridge can tell of a select-list item that the engine cannot (an expression has no
// declared type on SQLite): SYSDATE is a date, RPAD(x, 30) a text of 30 characters, and so on.
struct ColumnHint
{
    ColumnType type = ColumnType::Unknown;
    int size = 0;
    // A select item that is only a parameter (upper case, without the colon): its type is the bound
    // value's, so a date given is read back as a date.
    QString parameter = {};
};

// One statement as an engine runs it.
struct EngineStatement
{
    enum class Kind { Select, Dml, Ddl, Call, Commit, Rollback };
    Kind kind = Kind::Select;
    QString sql;
    // Oracle parameter names (upper case) by engine placeholder: ?1 (SQLite) or $1 (PostgreSQL)
    // binds parameters[0]. A name used several times in the statement appears once.
    QStringList parameters;
    // By result column position; may be shorter than the column list.
    QVector<ColumnHint> columnHints;
    // Values the bridge took out of the Oracle text, by parameter name: bound like the others and
    // never written into the engine's SQL (SET ROLE's password).
    QHash<QString, QVariant> fixedValues = {};
};

// The parameter name under which SET ROLE's password is bound (the SQL log masks it).
inline constexpr char kRolePasswordParameter[] = "ROLE_PASSWORD";

// An Oracle statement rewritten for an engine. An anonymous block BEGIN ...; ...; END; becomes
// its statements in order (block = true); a text made only of comments becomes no statement.
struct Translation
{
    QVector<EngineStatement> statements;
    bool block = false;
};

// Rewrites one Oracle statement for the engine. For Dialect::Oracle the text is passed unchanged
// (parameters and hints still filled in). Throws db::Error on text it cannot read (an unterminated
// string or comment, an unsupported block).
Translation translate(const QString &oracleSql, Dialect dialect);

// The named parameters of an Oracle statement, distinct (compared without case), in order of first
// appearance, as written. Strings, quoted identifiers, comments and ":=" are not parameters.
QStringList parameterNames(const QString &oracleSql);

} // namespace db
