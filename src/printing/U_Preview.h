#pragma once

#include "platform/ui/Form.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace Ui {
class TF_Preview;
}
namespace report {
class Document;
class Report;
class Viewer;
} // namespace report

// Makes TF_Preview the window in which report::preview shows reports.
void InstalaVisualizacao();

// The window in which a produced report is looked at page by page, zoomed and printed.
class TF_Preview : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows `Report` modally, maximised; returns when the window closes.
    void Execute(report::Report &Report);
    // Attaches the report without showing the window (Execute does it first).
    void setReport(report::Report &Report);
    // The zoom the window opens with (the zoom list's index); page width unless a caller asks.
    void setInitialZoom(int index) { m_initialZoom = index; }

    // Whether all pages have been asked for since the window was shown.
    bool Executed = false;

    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    TNumEdit *NumEdit1;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    QComboBox *AdrockComboBox1;
    report::Viewer *ppViewer1;
    QLabel *L_Status;
    QToolButton *B_Cancelar;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *IrParaPagina1;
    QAction *Zoom1;
    QAction *Sair1;

    report::Document *document() const { return m_document.get(); }

protected:
    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void AdrockComboBox1Change(int index);
    void NumEdit1Enter();
    void NumEdit1Exit();
    // Returns true when it handled the key.
    bool NumEdit1KeyDown(QKeyEvent *event);
    void ppViewer1PageChange(int number);
    void ppViewer1StatusChange(const QString &text);

    void formShow() override { FormShow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void gotoTypedPage();
    void applyZoom(int index);

    std::unique_ptr<Ui::TF_Preview> m_ui;
    std::unique_ptr<report::Document> m_document;
    int m_initialZoom = 0;
};
