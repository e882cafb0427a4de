#pragma once

// What the order editor's files share: the names of the order's fields, the editor's statements,
// and the warning that stops the event it stands in.

#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"

#include <QString>

namespace detalhe {

inline const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
inline const QString kTabelaOrdem = QStringLiteral("KELVO_FRO.ORDEM_SERVICO");
inline const QString kEquipamento = QStringLiteral("CODIGO_EQUIPAMENTO");
inline const QString kDescricaoEquipamento = QStringLiteral("DESCRICAO_EQUIPAMENTO");
inline const QString kTipoServico = QStringLiteral("TIPO_SERVICO");
inline const QString kLeitura = QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO");
inline const QString kIdItem = QStringLiteral("ID_ITEM_ORDEM_SERVICO");
inline const QString kNumeroItem = QStringLiteral("NUMERO_ITEM");

inline const QString kUnidade = QStringLiteral("U_OrdemServicoDetalhe");

inline QString sql(const char *nome)
{
    return db::statement(kUnidade + QLatin1Char('/') + QLatin1String(nome));
}

inline bool emEdicao(const db::Query &query)
{
    return query.state() == db::Query::State::Edit || query.state() == db::Query::State::Insert;
}

inline void aviso(const QString &texto)
{
    ui::warning(texto);
    ui::abortSilently();
}

} // namespace detalhe
