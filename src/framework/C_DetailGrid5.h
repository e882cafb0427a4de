#pragma once

#include "framework/U_RegistroAlterado.h"
#include "platform/ui/Form.h"

#include <array>
#include <functional>
#include <memory>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}
namespace Ui {
class TF_DetailGrid5;
}

// One state kept by the view-only switch: a control and what the switch changed on it. Entry 0 of
// the table holds the window's own on-show handler instead.
struct TSavedObject
{
    QPointer<QObject> SavedObject;
    QString SavedClass;    // "TSpeedButton", "TMenuItem", "TDBGrid" or "TDBEdit" (any data editor)
    bool Enabled = false;  // buttons and menu items
    bool ReadOnly = false; // data grids and data editors
    std::function<void()> OnShow;
    // Kept for derived forms; the template leaves them alone.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(QKeyEvent *)> OnKeyDown;
};

// Template of the modal record editors. A caller hands over its list query; the editor puts it into
// insert or edit state, shows itself modally and saves through the query's cached updates inside a
// transaction of the query's database, or deletes the current record the same way. It reads the
// user's rights each time it opens, turns itself view-only when the user may not change records,
// asks before losing changes and runs the focused field's exit validation before saving.
//
// Derived forms put their own controls into contentArea() (see setContent), bind them to the
// caller's query, and override the steps and handlers below where they need more.
class TF_DetailGrid5 : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);
    ~TF_DetailGrid5() override;

    // Entry operations. Each takes the caller's query, which must outlive the call.
    void NovoRegistro(db::Query &query);   // modal, on a new record appended to the query
    void AlteraRegistro(db::Query &query); // modal, on the query's current record
    // Deletes the current record without showing the window. With Pergunta the user is asked and
    // Retorno receives the answer; without it Retorno is taken as the answer. Only Yes (6) deletes.
    void ExcluiRegistro(db::Query &query, bool Pergunta, qint32 &Retorno);
    void ConsultaRegistro(db::Query &query); // modal, without the save and new commands

    // Steps a derived form calls or overrides.
    virtual void Novo();    // the query enters insert state
    virtual void Altera();  // the query enters edit state
    virtual void Grava();   // post, apply and commit in one transaction; on failure back to edit state
    virtual void Cancela(); // discards every cached change of the query
    // Makes the focused data editor write its value and run its exit handler now, as leaving it
    // would. What the handler throws stops the caller (a save) and is passed on.
    virtual void ExecutaOnExit();

    // Server-side sort of the grid's query by one of its columns (for a derived form's title click).
    void CliqueTitulo(ui::DataGrid *grid, int column);

    // The keyed texts of the form ("IDS_0", "IDS_1") in the active language.
    static QString keyedText(const QString &key);

    // Where a derived form puts its own controls.
    QWidget *contentArea() const;
    // Adds a page of controls to the content area; the form takes it over.
    void setContent(QWidget *page);
    // The control (a detail grid of the derived form) that PopupMenu2 serves: its context menu, and
    // while the focus is inside it PopupMenu2's keys come first (Insert adds there, Enter modifies).
    void setPopupMenu2Control(QWidget *control);

    QMenu *popupMenu1() const { return PopupMenu1; }
    QMenu *popupMenu2() const { return PopupMenu2; }

    // The query being edited, set by each entry operation. Not owned.
    QPointer<db::Query> MainTable;
    // The user's rights, read when the editor opens for a new or a changed record.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The next activation switches the window to view-only.
    bool SaveObjectsNow = false;
    // States kept by the view-only switch: entry 0 the window's on-show handler, then controls.
    std::array<TSavedObject, 513> SavedObjects;
    qint32 SavedObjectsCount = 0; // entries in use, entry 0 included
    // The control that takes the focus when the window shows.
    QPointer<QWidget> FirstTabField;
    // Runs inside the save transaction after the cached updates were applied: true for a deletion,
    // false for a save. What it throws undoes the save.
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel; // never called by the template
    // The window's on-show handler; the view-only switch detaches it until the next new record.
    std::function<void()> OnShow;
    // A save refused because another user stored the record after it was read: the derived form
    // tells what differs, the user answers in TF_RegistroAlterado, and "Manter o que digitei" or
    // "Descartar o que digitei" put the record in the editor again as read now (the window prepares
    // itself as when shown), nothing written. Without it the refusal is shown as an error.
    std::function<RegistroAlteradoPorOutro()> OnRegistroAlterado;
    // Whether a control shows a field that was changed here and by the other user (marked until the
    // next save).
    static bool campoMarcado(const QWidget *control);

protected:
    // Handlers. Derived forms override them and call the template's where they want its behaviour.
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    // The template's part of the creation, run by its constructor; a derived form's constructor
    // does the rest (and sets FirstTabField when the window has a first control).
    void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual bool FormClose();                    // false keeps the window open
    virtual bool FormKeyPress(QKeyEvent *event); // true swallows the key

    void formShow() override;
    void formActivate() override;
    bool formCloseQuery() override;
    bool formKeyPress(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::TF_DetailGrid5> m_ui;

    // Components of the layout, by their names.
    QToolButton *B_Novo;
    QToolButton *B_Grava;
    QToolButton *B_Sair;
    QAction *Novo1;
    QAction *Grava1;
    QAction *N1;
    QAction *Sair1;
    QAction *Adiciona1;
    QAction *Modifica1;
    QAction *Exclui1;
    QMenu *PopupMenu1;
    QMenu *PopupMenu2;

private:
    // Asks what to do with a save refused as changed elsewhere and does it; the save stops silently.
    [[noreturn]] void registroAlteradoPorOutro();
    void marcaCampos(const QStringList &campos);
    void readRights();
    void switchToViewOnly();
    void restoreSavedObjects();
    bool popupMenu2Key(QKeyEvent *event, bool trigger);

    QPointer<QWidget> m_popupMenu2Control;
    struct Marca
    {
        QPointer<QWidget> controle;
        QPalette paleta;
        bool preenche = false;
    };
    std::vector<Marca> m_marcas; // the fields changed on both sides, with their look before the mark
};
