#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

// The service order workbench.
class TF_OrdemServico : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_OrdemServico(QWidget *parent = nullptr);
    ~TF_OrdemServico() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
};

// The most recently created workbench.
extern QPointer<TF_OrdemServico> F_OrdemServico;
