#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

// Optional log of every statement with its parameters and duration. Turned on by the environment
// variable ORDEMSERVICO_SQL_LOG: "stderr", or the path of a file to append to. Secrets are masked.
bool sqlLogEnabled();
void logStatement(const QString &sql, const QStringList &names, const QVector<QVariant> &values,
                  qint64 elapsedNs);
void countStatement();

} // namespace db
