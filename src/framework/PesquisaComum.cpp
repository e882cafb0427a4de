/*
 * Shows a caller's SELECT in a modal list and gives back one column of the confirmed row. The
 * statement is wrapped as a subquery followed by two marker lines; a word search rewrites what
 * follows the first, a title click what follows the second, and either reopens the one Query that
 * feeds the grid. Column names and operators enter the statement text, quoted or checked against a
 * fixed list, while the word travels as a bound parameter. The derived form must hand over its
 * controls before abre() runs, since they are used without a null check.
 */
#include "framework/PesquisaComum.h"

#include "framework/StatementClauses.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlNames.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/ToolbarButton.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace pesquisa {

namespace {

// Predicado() and valorPredicado() compare with these exact words, so the list a derived form
// passes to the constructor must spell them the same way; Predicado() throws on another spelling.
const QString Contendo = QStringLiteral("Contendo");
const QString Iniciado = QStringLiteral("Iniciado");
const QString Finalizado = QStringLiteral("Finalizado");
const QStringList Comparacoes{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                              QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};

// Widths a column may take when it is sized to its contents: a code stays readable, a long
// description does not push the other columns out of sight.
constexpr int LarguraMinima = 60;
constexpr int LarguraMaxima = 320;

const char *const PropriedadeColunas = "pesquisaColunas";

// Brings an index into 0..quantidade-1: with 5 entries, -1 gives 0 and 9 gives 4. An empty list
// gives -1, the combo box's "no selection"; it is tested first because std::clamp needs its lower
// bound not to exceed the upper.
int limitado(int indice, int quantidade)
{
    return quantidade <= 0 ? -1 : std::clamp(indice, 0, quantidade - 1);
}

} // namespace

void preparaGrade(ui::DataGrid *grade)
{
    QTableView *tabela = grade->tableView();
    // A title click orders on the server, with the search condition kept; the grid must not sort the
    // rows it holds as well.
    tabela->setSortingEnabled(false);
    QHeaderView *titulos = tabela->horizontalHeader();
    titulos->setSortIndicatorShown(false);
    // The header emits sectionClicked only for clickable sections, and that signal is what leads
    // to DBGrid1TitleClick().
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(true);
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setStretchLastSection(true);
    tabela->setTabKeyNavigation(true);
    tabela->setShowGrid(true);
}

void colunasDaConsulta(ui::DataGrid *grade, bool escondeRowid)
{
    db::Query *consulta = grade->query();
    if (!consulta) return;
    const QStringList nomes = consulta->fieldNames();
    // The key is the field names plus one mark for the ROWID choice, so the same fields with the
    // other choice still rebuild the columns. CODIGO and NOME with ROWID hidden give "CODIGO",
    // "NOME", "-".
    const QStringList chave = QStringList(nomes)
                              << (escondeRowid ? QStringLiteral("-") : QStringLiteral("+"));
    if (grade->property(PropriedadeColunas).toStringList() == chave) return;
    QVector<ui::GridColumn> colunas;
    for (const QString &nome : nomes) {
        ui::GridColumn coluna;
        coluna.fieldName = nome;
        coluna.caption = nome;
        coluna.filterable = false;
        // ROWID is hidden rather than left out, so the grid keeps one column per field, in the
        // order of the query.
        coluna.visible = !(escondeRowid && nome.toUpper() == QLatin1String("ROWID"));
        colunas << coluna;
    }
    grade->setColumns(colunas);
    grade->setProperty(PropriedadeColunas, chave);
    QTableView *tabela = grade->tableView();
    tabela->resizeColumnsToContents();
    // The 8 extra pixels are added before the limits apply: contents of 45 give 53 and become 60,
    // contents of 400 become 320.
    for (int c = 0; c < colunas.size(); ++c)
        tabela->setColumnWidth(c, std::clamp(tabela->columnWidth(c) + 8, LarguraMinima, LarguraMaxima));
}

void estiloBotao(QToolButton *botao, QStyle::StandardPixmap icone)
{
    botao->setIcon(botao->style()->standardIcon(icone));
    botao->setIconSize(QSize(22, 22));
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus); // toolbar buttons never take the focus from the list or the word
    botao->setMinimumSize(QSize(68, 46));
    ui::setBoldNavyCaption(botao);
}

FechaConsulta::~FechaConsulta()
{
    // A destructor is noexcept by default, so an exception that left it would end the program.
    try {
        m_query->close();
    } catch (...) {
        // Closing runs the query's close events; a failure there must not hide the error being thrown.
    }
}

// ---------------------------------------------------------------- PesquisaPalavra

PesquisaBase::PesquisaBase(QWidget *parent) : ui::Form(parent), Query(new db::Query(this))
{
    Query->setObjectName(QStringLiteral("Query"));
    setKeyPreview(true);
}

PesquisaBase::~PesquisaBase() = default;

// To be called once, with the controls filled in: a second call would create two more menus and
// connect the handlers again. The pointers are copied, and the key handling goes on using them
// afterwards.
void PesquisaBase::ligaComandos(const Comandos &comandos)
{
    m_comandos = comandos;
    estiloBotao(comandos.ok, QStyle::SP_DialogApplyButton);
    estiloBotao(comandos.cancela, QStyle::SP_DialogCancelButton);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({comandos.pesquisar, comandos.okMenu, comandos.cancelaMenu});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(comandos.localizar);
    // The form's menu serves every control but the word area, which has its own.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    QWidget *area = comandos.areaPalavra;
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of the widget that sent the signal, so the area maps
    // it itself; the form's mapping would shift the menu by the area's offset.
    connect(area, &QWidget::customContextMenuRequested, this,
            [this, area](const QPoint &pos) { PopupMenu2->popup(area->mapToGlobal(pos)); });

    ui::connectHandler(comandos.ok, &QToolButton::clicked, this, &PesquisaBase::B_OKClick);
    ui::connectHandler(comandos.cancela, &QToolButton::clicked, this, &PesquisaBase::B_CancelaClick);
    ui::connectHandler(comandos.okMenu, &QAction::triggered, this, &PesquisaBase::B_OKClick);
    ui::connectHandler(comandos.cancelaMenu, &QAction::triggered, this, &PesquisaBase::B_CancelaClick);
    ui::connectHandler(comandos.grade, &ui::DataGrid::cellDoubleClicked, this, &PesquisaBase::B_OKClick);
    ui::connectHandler(comandos.botaoPesquisa, &QAbstractButton::clicked, this, &PesquisaBase::pesquisa);
    ui::connectHandler(comandos.pesquisar, &QAction::triggered, this, &PesquisaBase::pesquisa);
    ui::connectHandler(comandos.localizar, &QAction::triggered, this, &PesquisaBase::localizaClick);
    ui::connectHandler(comandos.grade->tableView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       &PesquisaBase::DBGrid1TitleClick);
}

// The focus moves only after the search returns. When pesquisa() throws, it stays where it was and
// the word can be corrected.
void PesquisaBase::localizaClick()
{
    pesquisa();
    m_comandos.grade->setFocus();
}

bool PesquisaBase::formKeyPress(QKeyEvent *event)
{
    // The keys of the popup menus.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        // F3 counts as handled even while the action is disabled, so the key goes no further in a
        // plain list.
        if (m_comandos.pesquisar->isEnabled()) m_comandos.pesquisar->trigger();
        return true;
    }
    if (ui::isEnterKey(event)) {
        // The keys trigger the menu actions instead of calling the handlers, so a key and its menu
        // entry take the same path.
        QWidget *foco = focusWidget();
        const QWidget *area = m_comandos.areaPalavra;
        if (foco && (foco == area || area->isAncestorOf(foco)))
            m_comandos.localizar->trigger();
        else
            m_comandos.okMenu->trigger();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        m_comandos.cancelaMenu->trigger();
        return true;
    }
    return false;
}

// Sets only the modal result. The row is not read here: abre() does that once showModal() has
// returned mrOk.
void PesquisaBase::B_OKClick()
{
    setModalResult(ui::mrOk);
}

void PesquisaBase::B_CancelaClick()
{
    setModalResult(ui::mrCancel);
}

// The order matters: executaPesquisa() looks the operator up by the position chosen in the combo
// box, not by its text. With three text operators, position 3 is "=" and position 8 is "<>", so
// the form's list must follow the same order.
PesquisaPalavra::PesquisaPalavra(QWidget *parent, const QStringList &operadoresDeTexto)
    : PesquisaBase(parent),
      m_operadores(operadoresDeTexto + QStringList{QStringLiteral("="), QStringLiteral("<"),
                                                   QStringLiteral("<="), QStringLiteral(">"),
                                                   QStringLiteral(">="), QStringLiteral("<>")})
{
}

PesquisaPalavra::~PesquisaPalavra() = default;

void PesquisaPalavra::ligaControles(const Controles &controles)
{
    m_c = controles;
    estiloBotao(m_c.tabela, QStyle::SP_FileDialogDetailedView);
    m_c.tabela->hide();
    preparaGrade(m_c.grade);
    m_c.grade->setQuery(Query);
    // Runs after each open, be it the first one, a search or a sort. It reads m_removeRowid at
    // that moment, which is why abre() stores the flag before opening.
    Query->afterOpen = [this](db::Query &) { colunasDaConsulta(m_c.grade, m_removeRowid); };
}

// Gives "LIKE :PESQUISA_PALAVRA" for the three text operators and, for example, ">=
// :PESQUISA_PALAVRA" for a comparison.
QString PesquisaPalavra::Predicado(const QString &operador, const QString &valor) const
{
    Q_UNUSED(valor); // it travels bound: see valorPredicado()
    const QString parametro = QLatin1Char(':') + ParametroPalavra;
    if (operador == Contendo || operador == Iniciado || operador == Finalizado)
        return QStringLiteral("LIKE ") + parametro;
    if (Comparacoes.contains(operador)) return operador + QLatin1Char(' ') + parametro;
    // Only the operators of the list may reach the statement text.
    throw db::Error(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
}

// For " ana " the bound value is "%ana%" with Contendo, "ana%" with Iniciado, "%ana" with
// Finalizado and "ana" with a comparison.
QString PesquisaPalavra::valorPredicado(const QString &operador, const QString &valor)
{
    const QString texto = valor.trimmed();
    if (operador == Contendo) return QLatin1Char('%') + texto + QLatin1Char('%');
    if (operador == Iniciado) return texto + QLatin1Char('%');
    if (operador == Finalizado) return QLatin1Char('%') + texto;
    return texto;
}

QVariant PesquisaPalavra::abre(const Opcoes &opcoes)
{
    Query->close();
    QStringList linhas{QStringLiteral("SELECT * FROM (")};
    linhas
        << QString(opcoes.sql).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    // The parenthesis has a line of its own, so a "--" comment ending the caller's text cannot
    // swallow it. These markers come after that text, and clauses::split() looks for the last
    // ones, so markers inside the caller's statement are left alone.
    linhas << QStringLiteral(")") << clauses::kWhereMarker << clauses::kOrderByMarker;
    const QString ordem = opcoes.orderField.trimmed();
    if (!ordem.isEmpty()) linhas << QStringLiteral("ORDER BY ") + db::quoteIdentifier(ordem);

    m_removeRowid = opcoes.removeRowid;
    // Declared before open() so that each way out closes the query, including a failed open and
    // the exception for a bad result column.
    FechaConsulta fecha(Query);
    Query->setSql(linhas);
    Query->open();

    m_estilo = opcoes.style;
    const bool palavra = m_estilo == pgWordSearch;
    m_c.painel->setVisible(palavra);
    m_c.pesquisar->setEnabled(palavra);
    preparaEstilo(m_estilo);
    if (palavra) {
        m_c.colunas->clear();
        m_c.colunas->addItems(Query->fieldNames());
        // Options count from 1, combo boxes from 0: a defaultField of 3 selects index 2, and 0
        // falls back to the first column.
        const int coluna = limitado(opcoes.defaultField - 1, m_c.colunas->count());
        m_c.colunas->setCurrentIndex(coluna);
        if (opcoes.removeRowid) {
            for (int i = 0; i < m_c.colunas->count(); ++i) {
                if (m_c.colunas->itemText(i).toUpper() == QLatin1String("ROWID")) {
                    // The choice stays on the same position, not on the same column.
                    m_c.colunas->removeItem(i);
                    // With ROWID, CODIGO, NOME and defaultField 2, index 1 is CODIGO before the
                    // removal and NOME after it. The limit matters when the last entry was chosen:
                    // index 2 becomes 1.
                    m_c.colunas->setCurrentIndex(limitado(coluna, m_c.colunas->count()));
                    break;
                }
            }
        }
        m_c.operadores->setCurrentIndex(limitado(opcoes.defaultOperator - 1, m_c.operadores->count()));
    }

    // Over the form that asked, where the user is looking.
    ui::centreOver(this, QApplication::activeWindow());
    // The query can be closed here even after OK, because a search closes it before reopening and
    // the reopening may fail.
    if (showModal() != ui::mrOk || !Query->isActive() || Query->isEmpty()) return {};
    // resultField counts the query's fields, a hidden ROWID included: with ROWID, CODIGO the code
    // is column 2.
    if (opcoes.resultField < 1 || opcoes.resultField > Query->fieldCount())
        throw db::Error(QStringLiteral("A coluna %1 não existe na pesquisa.").arg(opcoes.resultField));
    // The value is copied into the result before the guard closes the query.
    return Query->field(opcoes.resultField - 1)->value();
}

int PesquisaPalavra::executaPesquisa()
{
    ui::WaitCursor wait;
    const QString coluna = db::quoteIdentifier(m_c.colunas->currentText());
    const QString palavra = m_c.palavra->text();
    QString expressao = coluna;
    QString valor = palavra;
    // Column and word are converted alike, otherwise they could not match: "ana" becomes
    // Upper(column) against "ANA". With neither button checked, both stay as they are.
    if (m_c.maiuscula->isChecked()) {
        expressao = QStringLiteral("Upper(%1)").arg(coluna);
        valor = palavra.toUpper();
    } else if (m_c.minuscula->isChecked()) {
        expressao = QStringLiteral("Lower(%1)").arg(coluna);
        valor = palavra.toLower();
    }
    // With nothing selected the index is -1 and value() gives an empty string, which Predicado()
    // refuses. That happens before the close below, so the rows on show remain.
    const QString operador = m_operadores.value(m_c.operadores->currentIndex());
    // The former condition goes with its marker.
    const QStringList linhas = clauses::withWhere(
        Query->sql(), {QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor)});

    Query->close(); // also when the text stays the same: the word may have changed
    Query->setSql(linhas);
    Query->param(ParametroPalavra).setAsString(valorPredicado(operador, valor));
    Query->open();
    if (Query->rowCount() > 1) Query->first();
    return Query->rowCount();
}

void PesquisaPalavra::DBGrid1TitleClick(int coluna)
{
    // The index comes from the header and is checked before it picks a grid column, whose field
    // name becomes the new order.
    if (coluna < 0 || coluna >= m_c.grade->columnCount()) return;
    ui::WaitCursor wait;
    const QStringList linhas = clauses::orderedBy(Query->sql(), m_c.grade->column(coluna).fieldName);
    Query->close();
    Query->setSql(linhas); // the word's parameter keeps its value
    Query->open();
}

} // namespace pesquisa
