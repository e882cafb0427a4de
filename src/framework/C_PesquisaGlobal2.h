#pragma once

#include "framework/PesquisaComum.h"

#include <memory>

namespace Ui {
class TF_PesquisaGlobal2;
}

// The search dialog of the second generation: the service of TF_PesquisaGlobal5 with its own operator
// order ("Contendo" first), a search button inside the panel, no order column, no ROWID handling and
// no automatic confirmation of a single row.
class TF_PesquisaGlobal2 : public pesquisa::PesquisaPalavra
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // As TF_PesquisaGlobal5::Open, without the order column.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

protected:
    void pesquisa() override;

    void formShow() override;
    void changeEvent(QEvent *event) override;
    void preparaEstilo(pgStyle estilo) override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal2> m_ui;
};
