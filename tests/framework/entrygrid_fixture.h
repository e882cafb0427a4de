#pragma once

#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <memory>
#include <QDate>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// A fresh suite database with six employees, reached through "Data_Base" as the user DEMO.
//   1 ANA SILVA           MOTORISTA  10/03/2020
//   2 BRUNO SOUZA         MECANICO   01/07/2019
//   3 CARLA SILVEIRA      MOTORISTA  31/12/2020
//   4 DIEGO ROCHA         (none)     05/01/2021
//   5 EVA x' OR '1'='1 LIMA  GERENTE  01/01/2018
//   6 FABIO SILVA         MECANICO   (none)
struct SuiteFixture
{
    SuiteFixture()
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        path = dir.filePath(QStringLiteral("suite.db"));
        sqlite3 *raw = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
            qFatal("cannot create the suite database");
        suitedb::createSchema(raw);
        suitedb::exec(
            raw,
            "INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Teste')");
        struct Funcionario
        {
            int codigo;
            const char *nome;
            const char *funcao;
            QDate admissao;
        } const funcionarios[] = {
            {1, "ANA SILVA", "MOTORISTA", QDate(2020, 3, 10)},
            {2, "BRUNO SOUZA", "MECANICO", QDate(2019, 7, 1)},
            {3, "CARLA SILVEIRA", "MOTORISTA", QDate(2020, 12, 31)},
            {4, "DIEGO ROCHA", nullptr, QDate(2021, 1, 5)},
            {5, "EVA x' OR '1'='1 LIMA", "GERENTE", QDate(2018, 1, 1)},
            {6, "FABIO SILVA", "MECANICO", QDate()},
        };
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(
            raw,
            "INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME, FUNCAO, CODIGO_EMPRESA,"
            " DATA_ADMISSAO) VALUES (?, ?, ?, 1, ?)",
            -1, &stmt, nullptr);
        for (const Funcionario &f : funcionarios) {
            sqlite3_bind_int(stmt, 1, f.codigo);
            sqlite3_bind_text(stmt, 2, f.nome, -1, SQLITE_TRANSIENT);
            if (f.funcao)
                sqlite3_bind_text(stmt, 3, f.funcao, -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, 3);
            if (f.admissao.isValid())
                sqlite3_bind_double(stmt, 4, db::toDayCount(f.admissao));
            else
                sqlite3_bind_null(stmt, 4);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        suitedb::installRoutines();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});
    }

    // The session user's rights: 1 forbids. No call leaves the user without a row (all allowed).
    void setRights(int noInsert, int noUpdate, int noDelete)
    {
        database->execute(QStringLiteral("DELETE kelvo.direito_usuario WHERE usuario = 'DEMO'"));
        const QVariantMap values{{QStringLiteral("NI"), noInsert},
                                 {QStringLiteral("NU"), noUpdate},
                                 {QStringLiteral("ND"), noDelete}};
        database->execute(
            QStringLiteral("INSERT INTO kelvo.direito_usuario (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE)"
                           " VALUES ('DEMO', :NI, :NU, :ND)"),
            [&](const QString &name) { return values.value(name); });
    }

    void removeEmployees() { database->execute(QStringLiteral("DELETE kelvo_rh.funcionario")); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
};
