/*
 * Builds a detail form in code and counts what happens to it. One query, passed to the
 * constructor, feeds the code edit, the description edit and both grids. The widgets go on a page
 * that is given to the template, and then the first field and the popup menu's grid are named.
 * Counters record each show and each trigger of the two menu actions.
 */
#pragma once

// A small editor derived from the detail template, as the screens derive theirs: an edit per field
// of a maintenance-type record, a search button, a memo, the record's grid (served by PopupMenu2)
// and a grid of a class derived from the data grid.

#include "framework/C_DetailGrid5.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

// Q_OBJECT gives the class its own meta-object, so code that goes by class name sees SubGrid, not
// ui::DataGrid.
class SubGrid : public ui::DataGrid
{
    Q_OBJECT
public:
    using ui::DataGrid::DataGrid;
};

class TF_DetailGridTeste : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_DetailGridTeste(db::Query *query)
    {
        setWindowTitle(QStringLiteral("Tipo Manutenção"));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("Page_TipoManutencao"));
        auto *grid = new QGridLayout(page);
        // Returns the pointer with its own type, so creation, naming and assignment to a typed
        // member fit in one line.
        auto named = [](auto *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            return w;
        };
        edtCodigo = named(new ui::DBEdit, "edtCodigo");
        edtCodigo->setDataSource(query, QStringLiteral("CODIGO_TIPO_MANUTENCAO"));
        btnPesquisa = named(new QToolButton, "btnPesquisa");
        btnPesquisa->setText(QStringLiteral("..."));
        btnPesquisa->setFocusPolicy(Qt::NoFocus);
        edtDescricao = named(new ui::DBEdit, "edtDescricao");
        edtDescricao->setDataSource(query, QStringLiteral("DESCRICAO"));
        memObservacao = named(new QPlainTextEdit, "memObservacao");
        memObservacao->setFixedHeight(48);
        grdItens = named(new ui::DataGrid, "grdItens");
        grdItens->setQuery(query);
        grdItens->setMinimumSize(360, 110);
        grdDerivado = named(new SubGrid, "grdDerivado");
        grdDerivado->setQuery(query);
        grdDerivado->setMinimumSize(360, 110);

        // Adding a widget to the layout makes page its parent, which is why none is given at
        // creation.
        grid->addWidget(new QLabel(QStringLiteral("Código")), 0, 0);
        grid->addWidget(edtCodigo, 0, 1);
        grid->addWidget(btnPesquisa, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Descrição")), 1, 0);
        grid->addWidget(edtDescricao, 1, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Observação")), 2, 0, Qt::AlignTop);
        grid->addWidget(memObservacao, 2, 1, 1, 2);
        grid->addWidget(grdItens, 3, 0, 1, 3);
        grid->addWidget(grdDerivado, 4, 0, 1, 3);
        setContent(page);

        FirstTabField = edtCodigo;
        setPopupMenu2Control(grdItens);
        // The form is the context object, so the connection ends with it.
        connect(Adiciona1, &QAction::triggered, this, [this] { ++adicionados; });
        connect(Modifica1, &QAction::triggered, this, [this] { ++modificados; });
    }

    ui::DBEdit *edtCodigo;
    QToolButton *btnPesquisa;
    ui::DBEdit *edtDescricao;
    QPlainTextEdit *memObservacao;
    ui::DataGrid *grdItens;
    SubGrid *grdDerivado;
    int shows = 0;
    int adicionados = 0;
    int modificados = 0;

protected:
    void FormShow() override
    {
        // Counted before the template's handler, so the number already includes this show while
        // that handler runs.
        ++shows;
        TF_DetailGrid5::FormShow();
    }
};
