#pragma once

#include "suitedb/Demo.h"

#include <QString>
#include <QStringList>

namespace suitedb::pg {

// The suite's tables and views for PostgreSQL, from the embedded engine's DDL: schema__name becomes
// schema.name, Oracle's column types become numeric, varchar, timestamp(0) and bytea, and the
// statements come in an order where every table follows those it references. One statement per entry.
QStringList convertSchema(const QString &sqliteDdl);
// The secondary indexes, likewise; an index keeps its flat name, in its table's schema.
QStringList convertIndexes(const QString &sqliteDdl);

// Builds the suite database on the PostgreSQL server that conninfo names: the compatibility schema,
// the tables, routines and sequences, and the same demo data as the embedded engine holds for the same
// options. The database must not hold the suite already, unless overwrite is set (its suite schemas are
// then dropped first). Everything runs in one transaction, so a failure leaves the server as it was.
// Throws db::Error with a Portuguese message.
DemoSummary create(const QString &conninfo, const DemoOptions &options, bool overwrite);

// What an upgrade added to the server's suite.
struct UpgradeSummary
{
    int tables = 0;
    int indexes = 0;
};

// Brings a suite that an earlier version built on the server up to this version: the compatibility
// schema, the stored routines and views are replaced, tables and indexes it lacks are created. Every
// statement may run again (CREATE OR REPLACE, IF NOT EXISTS), and no row is touched. One transaction:
// a change the server refuses (a view whose columns were changed, not added to) leaves everything as
// it was. Throws db::Error with a Portuguese message, also when the database holds no suite.
UpgradeSummary upgrade(const QString &conninfo);

} // namespace suitedb::pg
