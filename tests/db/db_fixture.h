#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <memory>
#include <QTemporaryDir>
#include <sqlite3.h>

// A fresh database file with a small table of orders and a database named "Data_Base" opened on it.
class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const char *ddl = "CREATE TABLE kelvo_fro__pedido (NUMERO NUMBER PRIMARY KEY, CLIENTE VARCHAR2(30),"
                          " ABERTURA DATE, VALOR NUMBER, FOTO BLOB, MARCA NUMBER);"
                          "INSERT INTO kelvo_fro__pedido VALUES (1, 'Ana', 46000.5, 10.5, NULL, 0);"
                          "INSERT INTO kelvo_fro__pedido VALUES (2, 'Bruno', 46001.25, 20, NULL, 0);"
                          "INSERT INTO kelvo_fro__pedido VALUES (3, '', 46002, NULL, NULL, 0);";
        ASSERT_EQ(sqlite3_exec(raw, ddl, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=tester")});
    }

    int count(const QString &where = QStringLiteral("1 = 1"))
    {
        const db::ResultSet r =
            database->execute(QStringLiteral("SELECT COUNT(*) N FROM kelvo_fro.pedido WHERE ") + where);
        return int(r.rows.at(0).at(0).toDouble());
    }

    std::unique_ptr<db::Query> pedidos(bool cached = true)
    {
        auto q = std::make_unique<db::Query>();
        q->setSql(QStringLiteral("SELECT p.* FROM kelvo_fro.pedido p ORDER BY p.numero"));
        q->setCachedUpdates(cached);
        update = std::make_unique<db::UpdateSql>();
        update->insertSql = {
            QStringLiteral("INSERT INTO kelvo_fro.pedido (numero, cliente, abertura, valor, marca)"),
            QStringLiteral("VALUES (:NUMERO, :CLIENTE, :ABERTURA, :VALOR, 0)")};
        update->modifySql = {
            QStringLiteral("UPDATE kelvo_fro.pedido SET numero = :NUMERO, cliente = :CLIENTE,"),
            QStringLiteral(" abertura = :ABERTURA, valor = :VALOR WHERE numero = :OLD_NUMERO")};
        update->deleteSql = {QStringLiteral("DELETE kelvo_fro.pedido WHERE numero = :OLD_NUMERO")};
        q->setUpdateObject(update.get());
        return q;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::UpdateSql> update;
};
