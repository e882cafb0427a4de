#pragma once

#include "framework/C_EntryGrid5.h"

class QLineEdit;

// A list screen built on the browse template over the suite's employees, the way a real screen
// derives from it: its own widgets in the content area, its statement, its "&Novo", and overrides
// that call the template's handlers.
class TF_Funcionarios : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_Funcionarios(QWidget *parent = nullptr);
    ~TF_Funcionarios() override;

    static QStringList statement();

    QLineEdit *edtNome;
    QLineEdit *edtFuncao;
    ui::DataGrid *cxGridFuncionarioDBTV;

    // What the overrides saw, so tests can tell which handler ran.
    struct Counts
    {
        int create = 0;
        int novo = 0;
        int altera = 0;
        int exclui = 0;
        int destroy = 0;
        bool listClosedAtDestroy = false;
    };
    static Counts counts;

    void FormCreate() override;
    void FormDestroy() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    virtual void B_NovoClick();

protected:
    void changeEvent(QEvent *event) override;
};
