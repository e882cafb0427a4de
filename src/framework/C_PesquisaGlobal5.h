#pragma once

#include "framework/PesquisaComum.h"

#include <memory>

namespace Ui {
class TF_PesquisaGlobal5;
}

// The search dialog of the fifth generation, the one every search of the workbench uses. The caller
// passes a statement whose columns carry their captions; the dialog lists its rows, narrows them by a
// typed word on a chosen column, orders them by a clicked title, and gives back one column of the
// chosen row. One instance serves every search: the word and the case mode stay from one use to the
// next, the column and the operator are reset by every Open.
class TF_PesquisaGlobal5 : public pesquisa::PesquisaPalavra
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the dialog modally over the rows of `SQL`. ResultField, DefaultField and DefaultOperator
    // count from 1; OrderField is a column to order by, or empty. Returns the ResultField column of the
    // confirmed row, or null when the user cancelled or confirmed an empty list. A statement that the
    // database rejects throws db::Error and the dialog does not open.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

protected:
    void pesquisa() override { B_LocalizaClick(); }
    void B_LocalizaClick();
    void Word_SearchChange();

    void formShow() override;
    void changeEvent(QEvent *event) override;
    void preparaEstilo(pgStyle estilo) override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal5> m_ui;
};
