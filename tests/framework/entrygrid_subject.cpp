/*
 * Sets up a list form over the employees and records which of its handlers ran. The constructor
 * builds the widgets, points the grid at the template's data source, and gives the template the
 * SQL for listing, inserting and deleting. The overridden handlers call the template's version and
 * then count in a static structure, which can still be read once the form is gone. B_NovoClick()
 * calls no template version and appends a row itself.
 */
#include "entrygrid_subject.h"

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Shared by every instance and not reset here, so a test that checks absolute numbers has to clear
// it first.
TF_Funcionarios::Counts TF_Funcionarios::counts;

namespace {

ui::GridColumn coluna(const char *field, const QString &caption, int width)
{
    ui::GridColumn column;
    column.fieldName = QLatin1String(field);
    column.caption = caption;
    column.width = width;
    return column;
}

} // namespace

QStringList TF_Funcionarios::statement()
{
    // The two marker lines are plain SQL comments, so the statement also runs as it stands.
    return {QStringLiteral("SELECT f.codigo_funcionario, f.nome, f.funcao, f.data_admissao"),
            QStringLiteral("  FROM kelvo_rh.funcionario f"), QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY f.codigo_funcionario")};
}

TF_Funcionarios::TF_Funcionarios(QWidget *parent) : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_Funcionarios"));
    setWindowTitle(tr("Funcionários"));
    resize(760, 420);

    auto *layout = new QVBoxLayout(contentArea());
    auto *fields = new QHBoxLayout;
    layout->addLayout(fields);
    edtNome = new QLineEdit(contentArea());
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtFuncao = new QLineEdit(contentArea());
    edtFuncao->setObjectName(QStringLiteral("edtFuncao"));
    fields->addWidget(new QLabel(tr("Nome"), contentArea()));
    fields->addWidget(edtNome, 2);
    fields->addWidget(new QLabel(tr("Função"), contentArea()));
    fields->addWidget(edtFuncao, 1);
    cxGridFuncionarioDBTV = new ui::DataGrid(contentArea());
    cxGridFuncionarioDBTV->setObjectName(QStringLiteral("cxGridFuncionarioDBTV"));
    layout->addWidget(cxGridFuncionarioDBTV, 1);
    cxGridFuncionarioDBTV->setColumns({
        coluna("CODIGO_FUNCIONARIO", tr("Código"), 70),
        coluna("NOME", tr("Nome"), 240),
        coluna("FUNCAO", tr("Função"), 130),
        coluna("DATA_ADMISSAO", tr("Admissão"), 110),
    });
    cxGridFuncionarioDBTV->setQuery(DS_MainTable);
    // The server sorts: the grid's own sorting by a header click stays off.
    cxGridFuncionarioDBTV->tableView()->setSortingEnabled(false);
    // The template's own pointer to the list grid; both names now stand for the same object.
    cxGridTV = cxGridFuncionarioDBTV;

    MainTable->setSql(statement());
    UPD_MainTable->insertSql = {
        QStringLiteral("INSERT INTO kelvo_rh.funcionario (codigo_funcionario, nome, funcao)"),
        QStringLiteral("VALUES (:CODIGO_FUNCIONARIO, :NOME, :FUNCAO)")};
    UPD_MainTable->deleteSql = {
        QStringLiteral("DELETE kelvo_rh.funcionario WHERE codigo_funcionario = :OLD_CODIGO_FUNCIONARIO")};

    setKeyPreview(true);
    ui::connectHandler(B_Novo, &QToolButton::clicked, this, &TF_Funcionarios::B_NovoClick);
    // sectionClicked passes the logical index, which stays with its column even if header sections
    // are moved.
    ui::connectHandler(cxGridFuncionarioDBTV->tableView()->horizontalHeader(), &QHeaderView::sectionClicked,
                       this, [this](int column) { CliqueTitulo(cxGridFuncionarioDBTV, column); });
}

TF_Funcionarios::~TF_Funcionarios()
{
    // Virtual calls made from here still reach this class's overrides; from the base destructor
    // they no longer would.
    destroyForm();
}

void TF_Funcionarios::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    ++counts.create;
}

void TF_Funcionarios::FormDestroy()
{
    TF_EntryGrid5::FormDestroy();
    ++counts.destroy;
    // Read after the template's handler, so it tells whether the list was closed by the time that
    // handler returned.
    counts.listClosedAtDestroy = !MainTable->isActive();
}

void TF_Funcionarios::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    ++counts.altera;
}

void TF_Funcionarios::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    ++counts.exclui;
}

void TF_Funcionarios::B_NovoClick()
{
    // Counted first because the code depends on it: the first new row gets 101, the next 102,
    // clear of the fixture's 1 to 6.
    ++counts.novo;
    MainTable->append();
    MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(100 + counts.novo);
}

void TF_Funcionarios::changeEvent(QEvent *event)
{
    TF_EntryGrid5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) setWindowTitle(tr("Funcionários"));
}
