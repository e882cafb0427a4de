#pragma once

#include <QObject>
#include <QStringList>

namespace db {

// The insert, modify and delete statements with which a query writes its cached changes.
// ":FIELD" binds the row's new value, ":OLD_FIELD" the value the database holds.
class UpdateSql : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
};

} // namespace db
