/*
 * Lets the user edit filter rows in a cached query and turns them into a WHERE clause on the
 * caller's query. Filtro drives it all: it saves the caller's parameter values, shows the dialog,
 * reads the rows into a condition, tries the resulting statement on QryTeste and then installs it
 * in MTable. MTable is only read until that last step, so a cancel, a bad date or a rejected
 * criterion leaves the caller's list as it was. The click and change handlers keep the two value
 * fields of a row in step with its operator.
 */
#include "framework/C_FiltroGlobal2.h"

#include "ui_C_FiltroGlobal2.h"

#include "framework/CriteriosFiltro.h"
#include "framework/StatementClauses.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolbarButton.h"
#include "routines/U_Rotinas.h"

#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

// ---------------------------------------------------------------- TF_FiltroGlobal2

namespace {

using filtro::ehValorDoFiltro;
using Valores = QVector<QPair<QString, QVariant>>;

// The caller's parameters take their saved values by position; the criteria's by name.
void atribuiParametros(db::Query &query, const QVector<QVariant> &posicionais, const Valores &valores)
{
    // Counts the caller's own parameters, not the criteria's, so a criterion in between does not
    // shift the rest. With parameters A, a criterion, B and saved values 10 and 20, A gets 10 and
    // B gets 20. A parameter beyond the saved values is left as it is.
    int posicao = 0;
    for (db::Param &param : query.params()) {
        if (ehValorDoFiltro(param.name())) continue;
        if (posicao < posicionais.size()) param.setValue(posicionais.at(posicao));
        ++posicao;
    }
    // A value whose name does not occur in the statement is skipped.
    for (const auto &[nome, valor] : valores)
        if (db::Param *param = query.params().find(nome)) param->setValue(valor);
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent)
    : ui::Form(parent), ui(std::make_unique<Ui::TF_FiltroGlobal2>())
{
    ui->setupUi(this);
    B_OK1 = ui->B_OK1;
    B_Cancela1 = ui->B_Cancela1;
    DBCtrlGrid1 = ui->DBCtrlGrid1;
    DBComboBox1 = ui->DBComboBox1;
    DBComboBox2 = ui->DBComboBox2;
    DBComboBox3 = ui->DBComboBox3;
    DBEdit1 = ui->DBEdit1;
    DBEdit2 = ui->DBEdit2;
    DBNavigator1 = ui->DBNavigator1;
    DBCtrlGrid1->adoptControls();

    ui::setWhiteBackground(ui->Panel_ToolBar);
    const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
        {B_OK1, QStyle::SP_DialogApplyButton},
        {B_Cancela1, QStyle::SP_DialogCancelButton},
    };
    for (auto [button, picture] : pictures)
        ui::styleToolbarButton(button, picture);
    // Qt passes a parent's font down to its children, so each direct child is set back to plain
    // below; otherwise the whole group would turn bold and not just its title.
    QFont bold = ui->GroupBox1->font();
    bold.setBold(true);
    ui->GroupBox1->setFont(bold);
    for (QWidget *child : ui->GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QFont plain = child->font();
        plain.setBold(false);
        child->setFont(plain);
    }
    for (QLabel *title : {ui->Label1, ui->Label2, ui->Label3}) {
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
    }

    Q_Criterio = criaCriterios(this, QStringLiteral("Q_Criterio"), Upd_Criterio);
    // Fills in the defaults of a new row, whichever control inserted it.
    Q_Criterio->afterInsert = [this](db::Query &) { Q_CriterioAfterInsert(); };
    QryTeste = new db::Query(this, kDatabaseName);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    DBComboBox3->setItemList({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox2->setSorted(true);
    DBComboBox2->setItemList(operadores());
    DBComboBox3->setDataSource(Q_Criterio, QStringLiteral("CONECTOR"));
    DBComboBox1->setDataSource(Q_Criterio, QStringLiteral("CAMPO"));
    DBComboBox2->setDataSource(Q_Criterio, QStringLiteral("OPERADOR"));
    DBEdit1->setDataSource(Q_Criterio, QStringLiteral("VALOR1"));
    DBEdit2->setDataSource(Q_Criterio, QStringLiteral("VALOR2"));
    DBCtrlGrid1->setRowCount(8);
    DBCtrlGrid1->setDataSource(Q_Criterio);
    DBNavigator1->setDataSource(Q_Criterio);

    using Self = TF_FiltroGlobal2;
    ui::connectHandler(B_OK1, &QToolButton::clicked, this, &Self::B_OK1Click);
    ui::connectHandler(B_Cancela1, &QToolButton::clicked, this, &Self::B_Cancela1Click);
    ui::connectHandler(DBComboBox2, &ui::DBComboBox::changed, this, &Self::DBComboBox2Change);
    // What the value fields accept depends on the operator of the current row, so it is worked out
    // when the user enters them, in eventFilter, and not once here.
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
    // Comes last because the size hint depends on the fonts, button styles and row count set
    // above.
    setFixedSize(sizeHint());
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

db::Query *TF_FiltroGlobal2::criaCriterios(QObject *owner, const QString &name, db::UpdateSql *&update)
{
    auto *criterios = new db::Query(owner, kDatabaseName);
    criterios->setObjectName(name);
    criterios->setSql(db::statementLines(QStringLiteral("C_FiltroGlobal2/Q_Criterio")));
    criterios->setCachedUpdates(true);
    // The reference is written without being read, so the caller may pass a pointer that has no
    // value yet, as the constructor does with Upd_Criterio.
    update = new db::UpdateSql(owner);
    update->setObjectName(QStringLiteral("Upd_Criterio"));
    update->insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    update->modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    update->deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    criterios->setUpdateObject(update);
    return criterios;
}

QStringList TF_FiltroGlobal2::operadores()
{
    return filtro::operadores();
}

// The handler runs before the event goes on to the edit, so the read-only state and cursor already
// fit the current row when the edit reacts to it. The event itself is not swallowed here; the base
// class decides that.
bool TF_FiltroGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == DBEdit1 && type == QEvent::MouseButtonPress)
        ui::runHandler(DBEdit1, [this] { DBEdit1Click(); });
    else if (watched == DBEdit2 && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                                    type == QEvent::FocusIn))
        ui::runHandler(DBEdit2, [this] { DBEdit2Click(); });
    return ui::Form::eventFilter(watched, event);
}

void TF_FiltroGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}

// ---------------------------------------------------------------- handlers

void TF_FiltroGlobal2::B_OK1Click()
{
    // Filtro reads and checks the criteria after showModal has returned, so nothing is validated
    // at this point.
    setModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click()
{
    setModalResult(ui::mrCancel);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert()
{
    Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).setValue(QStringLiteral("E"));
    Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).setValue(QStringLiteral("IGUAL"));
    db::Field &campo = Q_Criterio->fieldByName(QStringLiteral("CAMPO"));
    // CampoDefault is the first column of the caller's list, set by Filtro before the dialog
    // shows. A column that the new row already has is kept.
    if (campo.asString().trimmed().isEmpty()) campo.setValue(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change()
{
    const QString operador = Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString().trimmed();
    // Drops values the new operator has no use for, so that they cannot linger in the row. Going
    // from ENTRE to IGUAL keeps VALOR1 and clears VALOR2; going to NULO clears both.
    if (operador == QLatin1String("NULO")) Q_Criterio->fieldByName(QStringLiteral("VALOR1")).clear();
    if (operador != QLatin1String("ENTRE")) Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
}

void TF_FiltroGlobal2::DBEdit1Click()
{
    const db::Field *operador = Q_Criterio->findField(QStringLiteral("OPERADOR"));
    // Without an OPERADOR field this is false and the first value stays editable.
    const bool nulo = operador && operador->asString().trimmed() == QLatin1String("NULO");
    DBEdit1->setReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click()
{
    const db::Field *operador = Q_Criterio->findField(QStringLiteral("OPERADOR"));
    // The reverse default of the first value: without an OPERADOR field the second one is locked,
    // since ENTRE alone takes two values.
    const bool entre = operador && operador->asString().trimmed() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// ---------------------------------------------------------------- Filtro

void TF_FiltroGlobal2::Filtro(db::Query &MTable)
{
    const QStringList colunas = MTable.fieldNames();
    DBComboBox1->setItemList(colunas);
    // Gives an empty string when the caller's list has no columns.
    CampoDefault = colunas.value(0);

    // The criteria's own parameters of a former filter are not the caller's: they are rebuilt below.
    ParametersValues.clear();
    for (const db::Param &param : MTable.params())
        if (!ehValorDoFiltro(param.name())) ParametersValues << param.value();
    // Clears the saved values on each way out, be it cancel, error message, exception or success.
    const auto limpa = qScopeGuard([this] { ParametersValues.clear(); });

    const QStringList original = MTable.sql();

    Q_Criterio->open();
    Q_Criterio->first();
    // Reset before the dialog, so that a true from an earlier run does not survive a cancel or an
    // error in this one.
    OK = false;
    if (showModal() != ui::mrOk) return;

    // Has to come before the rows are read, or a value still being typed would be missing from the
    // criteria.
    ui::commitPendingEditors(this);
    Q_Criterio->first();
    // The former condition goes; the order stays after the new one.
    const clauses::StatementParts partes = clauses::split(original);
    QStringList trabalho = partes.head;
    const QStringList cauda = partes.orderBy;

    // The rows as typed, read into a condition over the columns of the caller's list.
    QVector<filtro::Criterio> criterios;
    while (!Q_Criterio->eof()) {
        const auto texto = [this](const char *campo) {
            return Q_Criterio->fieldByName(QLatin1String(campo)).asString();
        };
        criterios << filtro::Criterio{texto("CONECTOR"), texto("CAMPO"), texto("OPERADOR"), texto("VALOR1"),
                                      texto("VALOR2")};
        Q_Criterio->next();
    }
    // Pairs each column with its class, which montaCondicao needs beside the typed text. A name
    // without a field in MTable is left out.
    QVector<filtro::Coluna> lista;
    for (const QString &nome : colunas)
        if (const db::Field *campo = MTable.findField(nome))
            lista << filtro::Coluna{campo->name(), filtro::classeDe(*campo)};
    filtro::Condicao condicao;
    bool valido = true;
    // A bad date has its own message and ends here. Any other invalid criterion just clears the
    // flag, so it skips the trial and shares its message with a statement the database rejects.
    try {
        condicao = filtro::montaCondicao(criterios, lista);
    } catch (const filtro::DataInvalida &) {
        ui::error(tr("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        return;
    } catch (const filtro::CriterioInvalido &) {
        valido = false;
    }
    // True when the rows gave no condition at all. The statement then gets neither the marker nor
    // a WHERE, so confirming an empty list removes the former filter.
    const bool primeiro = condicao.linhas.isEmpty();
    if (!primeiro) trabalho << clauses::kWhereMarker << condicao.linhas;
    const Valores &valores = condicao.valores;

    if (valido) {
        // The composed statement is tried without reading a row; whatever the database says is only
        // taken as "not valid".
        QryTeste->close();
        // With no condition there is no WHERE to extend, so the test starts one; after a condition
        // it goes on with AND. The ORDER BY is left out because this text must follow the
        // condition directly.
        QryTeste->setSql(trabalho +
                         QStringList{primeiro ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0")});
        // Binds the same values MTable will get, so a value the database refuses shows up in the
        // trial as well.
        atribuiParametros(*QryTeste, ParametersValues, valores);
        try {
            QryTeste->open();
        } catch (const std::exception &) {
        }
        // The exception was dropped above, so whether the query is open is the sole sign of
        // success.
        valido = QryTeste->isActive();
        QryTeste->close();
    }
    if (!valido) {
        ui::error(tr("Erro no Critério de Seleção!"));
        return;
    }
    MTable.close();
    MTable.setSql(trabalho + cauda);
    // Follows setSql because the parameters belong to the new text, and precedes open, which runs
    // with them.
    atribuiParametros(MTable, ParametersValues, valores);
    MTable.open();
    // Reached only when open did not throw, so true means the caller's list is open with the new
    // filter.
    OK = true;
}
