/*
 * Runs a search statement in a dialog and hands back values of the row the user accepts. Open runs
 * the query through reabre, shows the dialog, copies the current row into Results and returns the
 * column chosen by ResultField; GetResults gives the others afterwards. In word mode, reabre first
 * binds the typed word as a pattern. A click on a column title rewrites the statement's ORDER BY,
 * and a failed attempt returns to the former statement.
 */
#include "framework/C_PesquisaGlobal.h"

#include "ui_C_PesquisaGlobal.h"

#include "framework/PesquisaComum.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlNames.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Matches by name, so parameters that the new text no longer has are skipped. The type is set
// after the value, so the saved type is the one that stands.
void devolveParametros(db::Query *query, const db::Params &parametros)
{
    for (const db::Param &antigo : parametros) {
        if (db::Param *novo = query->params().find(antigo.name())) {
            novo->setValue(antigo.value());
            novo->setDataType(antigo.dataType());
        }
    }
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : PesquisaBase(parent), m_ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    m_ui->setupUi(this);
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    ligaComandos(
        comandosDe(m_ui.get(), m_ui->B_Pesquisa, m_ui->Pesquisar1, m_ui->Localizar1, m_ui->Word_Search));

    pesquisa::preparaGrade(m_ui->DBGrid1);
    m_ui->DBGrid1->setQuery(Query);
    // Runs at each opening, including those after a new search or sort, so the grid's columns
    // follow the current statement.
    Query->afterOpen = [this](db::Query &) { pesquisa::colunasDaConsulta(m_ui->DBGrid1, false); };
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    Results.clear();
    pesquisa::FechaConsulta fecha(Query);
    m_ui->Panel1->setVisible(WordSearch);
    m_ui->Pesquisar1->setEnabled(WordSearch);
    m_ui->Word_Search->clear();
    reabre(); // before the dialog shows: a statement the database rejects keeps it closed

    // A cancel, a closed query or an empty list returns an invalid QVariant and leaves Results
    // empty.
    if (showModal() != ui::mrOk || !Query->isActive() || Query->isEmpty()) return {};
    for (int i = 0; i < Query->fieldCount(); ++i)
        Results << Query->field(i)->value();
    // ResultField counts from 1: with three columns 1 to 3 are valid, while 0 or 4 throws. Results
    // is already filled by then.
    if (ResultField < 1 || ResultField > Results.size())
        throw db::Error(QStringLiteral("A coluna %1 não existe na pesquisa.").arg(ResultField));
    return Results.at(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int Index) const
{
    // Index counts from 1 as well, so 1 reads the first column; outside the range the answer is an
    // invalid QVariant.
    return Index >= 1 && Index <= Results.size() ? Results.at(Index - 1) : QVariant();
}

void TF_PesquisaGlobal::reabre()
{
    if (WordSearch) {
        // For "ana" the pattern is %ANA%, or ANA% for words that begin with it and %ANA for those
        // that end with it. An empty word leaves just the percent signs.
        const QString palavra = m_ui->Word_Search->text().trimmed().toUpper();
        QString padrao = QLatin1Char('%') + palavra + QLatin1Char('%');
        if (m_ui->RadioIniciado->isChecked())
            padrao = palavra + QLatin1Char('%');
        else if (m_ui->RadioFinalizado->isChecked())
            padrao = QLatin1Char('%') + palavra;
        Query->param(QStringLiteral("WordSearch")).setAsString(padrao);
    }
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::OrdenaPorColuna(ui::DataGrid *Grid, int Column)
{
    db::Query *consulta = Grid ? Grid->query() : nullptr;
    if (!consulta || Column < 0 || Column >= Grid->columnCount()) return;
    ui::WaitCursor wait;
    const QString antigo = consulta->sqlText();
    // A copy, needed because the query's own parameters change with its text; it serves both the
    // new statement and the way back.
    const db::Params parametros = consulta->params();

    QString texto = antigo;
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r')))
        texto.chop(1);
    const qsizetype onde = texto.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype ordem = texto.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    // The head ends at whichever keyword comes first, or at the end of the text when there is
    // neither.
    qsizetype fimCabeca = texto.size();
    if (onde >= 0) fimCabeca = onde;
    if (ordem >= 0 && ordem < fimCabeca) fimCabeca = ordem;
    QString novo = texto.left(fimCabeca);
    if (onde >= 0) {
        // In "select * from T where A = 1 order by B" the keywords are at 16 and 28, so 7
        // characters from 21 are taken and trimmed to "A = 1". The 5 is the length of "where", as
        // the 8 below is that of "order by".
        const qsizetype fimCondicao = ordem > onde ? ordem : texto.size();
        novo += QStringLiteral(" where ") + texto.mid(onde + 5, fimCondicao - onde - 5).trimmed();
    }
    const QString clausula = ordem >= 0 ? texto.mid(ordem + 8) : QString();

    const QString coluna = db::quoteIdentifier(Grid->column(Column).fieldName);
    const QString crescente = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction is remembered in the statement itself, by the comment after ASC. The first
    // click on a column sorts ascending, the second finds that text and sorts descending, and the
    // third no longer finds it and sorts ascending again.
    const bool decrescente =
        antigo.contains(QStringLiteral(" order by ") + coluna + crescente, Qt::CaseInsensitive);
    if (clausula.trimmed() != coluna)
        novo += QStringLiteral(" order by ") + coluna +
                (decrescente ? QStringLiteral(" DESC /* ORDER DESC */") : crescente);

    consulta->close();
    consulta->setSql(novo);
    devolveParametros(consulta, parametros);
    // An abort passes on without a message. Other failures are reported, and the former text and
    // parameter values are put back and opened again.
    try {
        consulta->open();
    } catch (const db::Abort &) {
        throw;
    } catch (const std::exception &) {
        // Released before the message, so the wait cursor does not stay on while the user reads
        // it.
        wait.release();
        ui::error(tr("Erro no filtro!"));
        consulta->close();
        consulta->setSql(antigo);
        devolveParametros(consulta, parametros);
        consulta->open();
    }
}

void TF_PesquisaGlobal::formShow()
{
    if (WordSearch)
        m_ui->Word_Search->setFocus();
    else
        m_ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}

void TF_PesquisaGlobal::pesquisa()
{
    ui::WaitCursor wait;
    reabre();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int coluna)
{
    OrdenaPorColuna(m_ui->DBGrid1, coluna);
}
