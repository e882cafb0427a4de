#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <memory>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// A fresh database file with a small table of orders and the shared database "Data_Base" on it,
// plus the list query the grids show, with cached updates as the browse forms keep their lists.
struct GridFixture
{
    GridFixture()
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        path = dir.filePath(QStringLiteral("grid.db"));
        sqlite3 *raw = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
            qFatal("cannot create the test database");
        // ABERTURA is a day count, as the layer stores dates on this engine.
        const char *ddl = "CREATE TABLE kelvo_fro__pedido (NUMERO NUMBER PRIMARY KEY, CLIENTE VARCHAR2(30),"
                          " SITUACAO VARCHAR2(1), VALOR NUMBER, ABERTURA DATE);"
                          "INSERT INTO kelvo_fro__pedido VALUES (1, 'Bruno', 'N', 20, 46000.5);"
                          "INSERT INTO kelvo_fro__pedido VALUES (2, 'Ana', 'A', 10.5, 46001);"
                          "INSERT INTO kelvo_fro__pedido VALUES (3, NULL, 'P', NULL, 46002);"
                          "INSERT INTO kelvo_fro__pedido VALUES (4, 'Carla', 'E', 1234.5, 46003);"
                          "INSERT INTO kelvo_fro__pedido VALUES (5, 'Ana', 'A', 7, 46004);";
        const int rc = sqlite3_exec(raw, ddl, nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        if (rc != SQLITE_OK) qFatal("cannot fill the test database");
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path});

        query = std::make_unique<db::Query>();
        query->setSql(QStringList{QStringLiteral("SELECT p.*, '0' selecionado"),
                                  QStringLiteral("  FROM kelvo_fro.pedido p"),
                                  QStringLiteral(" ORDER BY p.numero")});
        query->setCachedUpdates(true);
        update.modifySql = {QStringLiteral("UPDATE kelvo_fro.pedido SET cliente = :CLIENTE, valor = :VALOR"),
                            QStringLiteral(" WHERE numero = :OLD_NUMERO")};
        query->setUpdateObject(&update);
    }

    // The query's value of a field on a row, as text.
    QString text(int row, const char *field) const
    {
        return query->value(row, query->fieldByName(QString::fromLatin1(field)).index()).toString();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
    db::UpdateSql update;
    std::unique_ptr<db::Query> query;
};
