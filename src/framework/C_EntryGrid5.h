#pragma once

#include "platform/ui/Form.h"

#include <functional>
#include <memory>
#include <QPointer>
#include <QString>

class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolButton;
class TF_FiltroGlobal2;

namespace db {
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DataGrid;
}

namespace Ui {
class TF_EntryGrid5;
}

// The browse-form template: a toolbar of commands over a list of records kept in MainTable with
// cached updates. Derived list screens put their own widgets into contentArea() (a derived .ui whose
// top widget is a plain QWidget is set up on it), give MainTable its statement and UPD_MainTable its
// statements, and override the handlers they need, calling the template's where they want its part.
//
// Life of the handlers: FormCreate runs once, when the form is first polished (before it is first
// shown); a derived constructor that needs it earlier calls ensureCreated() at its end. FormDestroy
// runs once, from the template's destructor; a derived form that overrides it calls destroyForm()
// from its own destructor, while its members still exist.
class TF_EntryGrid5 : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    // The area under the toolbar that belongs to the derived screen.
    QWidget *contentArea() const;

    // Components (owned by the form).
    QFrame *Template_Panel1;
    QFrame *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    QFrame *ToolBar1;
    QWidget *Template_Separator1;
    QFrame *Template_Separator2;
    QFrame *Template_Separator3;
    QFrame *Bevel_Panel;
    QToolButton *B_Novo;
    QToolButton *B_Altera;
    QToolButton *B_Exclui;
    QToolButton *B_Localiza;
    QToolButton *B_Pesquisa_Principal;
    QToolButton *B_Filtro;
    QToolButton *B_Print;
    QToolButton *B_Sair;
    QMenu *PopupMenu1;
    QAction *Novo1;
    QAction *Altera1;
    QAction *Exclui1;
    QAction *N1;
    QAction *Filtro1;
    QAction *Imprime1;
    QAction *N2;
    QAction *Sair1;
    db::Query *MainTable;
    db::Query *DS_MainTable; // the grid's data source is the list query itself
    db::UpdateSql *UPD_MainTable;
    db::Query *Q_Criterio_Filtro2;
    db::UpdateSql *Upd_Criterio;

    // Rights of the session, read when the form is shown.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The filter dialog while a filter runs.
    QPointer<TF_FiltroGlobal2> F_FiltroGlobal2;
    // The derived screen's list, to make it printable; Grid is a plain data grid, cxGridTV a table
    // view of the grid suite (both are data grids here). Not owned.
    ui::DataGrid *Grid = nullptr;
    ui::DataGrid *cxGridTV = nullptr;

    // Enables the commands by the rights and by whether the list has a record.
    virtual void Ativa_Desativa_Botoes();
    // Sorts the list on the server by a column: of a data grid (ascending), or the focused column of a
    // table view (flipping its direction).
    void CliqueTitulo(ui::DataGrid *grid, int column);
    void CliqueTituloCxGrid(ui::DataGrid *view, int column);
    // Empties `target` and appends a copy of every row of `source`, fields matched by position.
    static void CopiaCriterio(db::Query &target, db::Query &source);

    // The translator's prefix of a listing's title ("IDS_0").
    static QString textoListagem();

    // The print command previews TF_Listagem5 built from the grid; a screen (or a test) may put its own
    // print in its place here: it gets the grid and the listing's title. An empty one restores the
    // listing.
    using ListagemPreview = std::function<void(ui::DataGrid &grid, const QString &titulo)>;
    static void setListagemPreview(ListagemPreview preview);

    void ensureCreated();
    void destroyForm();

    // Handlers, connected by the template; a derived form overrides them and calls these explicitly.
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void FormDestroy();
    // Returns true when it swallowed the key.
    virtual bool FormKeyPress(QKeyEvent *event);
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    void formShow() override;
    void formClose() override;
    bool formKeyPress(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TF_EntryGrid5> ui;
    bool m_created = false;
    bool m_destroyed = false;
};
