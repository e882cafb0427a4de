#pragma once

#include "platform/db/Database.h"
#include "suite_database.h"

#include <QDate>
#include <QtTest>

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
        : suite("INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes "
                "Teste');"),
          path(suite.path()), database(&suite.database())
    {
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
        for (const Funcionario &f : funcionarios) {
            const QVariantMap values{
                {QStringLiteral("CODIGO"), f.codigo},
                {QStringLiteral("NOME"), QString::fromUtf8(f.nome)},
                {QStringLiteral("FUNCAO"), f.funcao ? QVariant(QString::fromUtf8(f.funcao)) : QVariant()},
                {QStringLiteral("ADMISSAO"),
                 f.admissao.isValid() ? QVariant(f.admissao.startOfDay()) : QVariant()}};
            database->execute(
                QStringLiteral(
                    "INSERT INTO kelvo_rh.funcionario (CODIGO_FUNCIONARIO, NOME, FUNCAO, CODIGO_EMPRESA,"
                    " DATA_ADMISSAO) VALUES (:CODIGO, :NOME, :FUNCAO, 1, :ADMISSAO)"),
                [&](const QString &name) { return values.value(name); });
        }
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

    testsupport::SuiteDatabase suite;
    QString path;
    db::Database *database; // the suite's shared database
};
