#pragma once

#include "framework/C_Global_Form5.h"

class QAction;
class QMenu;

// The small window of the suite: the bare window plus "&Sair" (also Esc) and Enter as next field.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

protected:
    virtual void B_SairClick();
    virtual void Sair1Click();
    virtual void FormCreate();
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    virtual bool FormKeyPress(QKeyEvent *event);

    void formShow() override { FormShow(); }
    bool formKeyPress(QKeyEvent *event) override { return FormKeyPress(event); }
};
