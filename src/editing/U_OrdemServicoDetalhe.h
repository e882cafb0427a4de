#pragma once

#include "framework/C_DetailGrid5.h"

#include <QPointer>
#include <QString>
#include <QVariant>

// The editor of one service order, opened by the browser on its own list for a new order, an edit
// or a delete. It works on the browser's current order record (MainTable, the browser's list).
class TF_OrdemServicoDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_OrdemServicoDetalhe(QWidget *parent = nullptr);
    ~TF_OrdemServicoDetalhe() override;

    // The last gate passage of the equipment: for internal service an entry still open (the
    // equipment is in the yard), for external service any passage. Copies the passage, driver, plate
    // and meter data into the order record. True when no lookup was needed or a passage was found.
    bool buscarUltimaEntradaPortaria(const QVariant &codigoEquipamento, const QString &tipoServico);
    // Shows the meter field only when the equipment's meter kind is known.
    void ultimoodometrohorimetro();

    // Saves as the template does; a new order whose number another workstation stored meanwhile is
    // stored under the next free number, and the user is told which.
    void Grava() override;

    // Editor state of the equipment and service-type choices.
    double old_equipamento = 0;
    double new_equipamento = 0;
    QString old_tipo_servico;
    QString new_tipo_servico;
    bool alteraTipoServico = false;

    // The equipment and meter-reading controls of the editor's layout; none until it has them.
    QPointer<QWidget> edtEquipamento;
    QPointer<QWidget> edtUltimoOdometroHorimetro;
};
