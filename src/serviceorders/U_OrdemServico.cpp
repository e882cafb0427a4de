#include "serviceorders/U_OrdemServico.h"

#include <QEvent>

QPointer<TF_OrdemServico> F_OrdemServico;

TF_OrdemServico::TF_OrdemServico(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_OrdemServico"));
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
    retranslate();
}

TF_OrdemServico::~TF_OrdemServico() = default;

void TF_OrdemServico::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    ui::Form::changeEvent(event);
}

void TF_OrdemServico::retranslate()
{
    setWindowTitle(tr("Ordem Serviço"));
}
