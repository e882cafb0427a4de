#pragma once

#include "platform/report/Report.h"

#include <QObject>
#include <QVariant>

class QWidget;

// The suite's default report page: A4 portrait in millimetres, margins of 10 mm, the company logo and
// the title in the page header, the issue date and the page number in the footer. Element positions
// are given in the layout's pixels (96 to the inch), as the suite's report layouts measure them.
class TF_Relatorio_Default5 : public QObject
{
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject *parent = nullptr);
    ~TF_Relatorio_Default5() override;

    // A length of the layout in millimetres.
    static constexpr double px(double pixels) { return pixels * 25.4 / 96.0; }

    report::Report QuickRep1;
    report::Band &QRBand2;
    report::Band &QRBand4;
    report::Element *QRLabel1;
    report::Element *QRImage1;
    report::Element *QRShape2;
    report::Element *QRLabel4;
    report::Element *QRLabel5;
    report::Element *QRSysData1;
    report::Element *QRLabel6;
    report::Element *QRSysData2;
    report::Element *ShapeRodape;

    // The logo's load marker: 0 until the logo has been read.
    int QRImage1Tag = 0;
    bool QRImage1Enabled = true;

    void setTitulo(const QString &titulo);
    // Shows the report in the preview window; returns when it closes.
    void Preview(QWidget *owner = nullptr);

protected:
    void QuickRepBeforePrint();
    void QRBand2BeforePrint();
    // Reads the current company's logo into QRImage1 once, at the first run: later pages and runs keep
    // it, unless the current company changed since, whose logo is then read in its place.
    void CarregaLogotipo();

private:
    QVariant m_logoEmpresa;          // the company whose logo QRImage1 holds
    bool m_empresaConferida = false; // the current company was compared in this run
};
