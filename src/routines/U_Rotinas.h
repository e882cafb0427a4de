#pragma once

#include "platform/db/Params.h"

#include <memory>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

// Small database tasks that every screen needs. Each routine runs its own temporary query on the
// shared connection ("Data_Base") and keeps nothing between calls.

inline const QString kDatabaseName = QStringLiteral("Data_Base");

QString NomeEmpresa(double codigoEmpresa);
QImage LogotipoEmpresa(); // a null image when the company has none or it cannot be read
QString UsuarioBanco();
// Table, expression, key column and condition are program text, never typed by the user; the key
// value always travels bound.
QVariant BuscaValor(const QString &tabela, const QString &expressao, const QString &campoChave,
                    const QString &condicao, const QVariant &valorChave);
std::unique_ptr<db::Params> BuscaRegistro(const QString &tabela, const QString &campos,
                                          const QString &campoChave, const QString &condicao,
                                          const QVariant &valorChave);
QVariant EmpresaAtual();
double ProximaSequence(const QString &nomeSequence);
double ProximoCodigo(const QString &campo, const QString &tabela);
QDateTime DataHoraServidor();
bool RegistroAlterado(const db::Query *query);
void LimpaClausulaIn(qint32 chave);
void InsereClausulaIn(qint32 chave, const QVariant &valor);
QString LeParametrosSessao();
// What the user reads when a wait on another workstation's lock on an order ends (`holders` names
// who holds it, where the engine can tell). An editor says its typing was kept; an operation on the
// list, where nothing was typed, does not.
QString MensagemOrdemEmUso(const QString &holders, bool digitacaoMantida);
QVariant Iif(const QVariant &condicao, const QVariant &seVerdadeiro, const QVariant &seFalso);
