/*
 * Lets the user fill in one requested service, a maintenance plan or a free text, directly on the
 * order editor's current item row. The controls are bound to that dataset, and a change of TIPO
 * comes back through its fieldChanged signal to rearrange the inputs. Leaving the plan or the
 * reading, or picking a plan in the search, runs edtPlanoManutencaoExit, which looks the plan up
 * and shows or hides the reading. Grava checks the row and then leaves the post and its
 * transaction to TF_DetailGrid5. OrdemServico must be set before the dialog opens, since the plan
 * lookups take the equipment and the order from it.
 */
#include "editing/U_OrdemServicoDetalheServicosSolicitados.h"

#include "ui_U_OrdemServicoDetalheServicosSolicitados.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/Globais.h"
#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "routines/U_Rotinas.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

namespace {

const QString kTipo = QStringLiteral("TIPO");
const QString kPlano = QStringLiteral("CODIGO_PREVENTIVA");
// KM_ATUAL is NUMBER(12,1): eleven digits before the decimal and one after.
constexpr double kMaiorLeitura = 99999999999.9;

QString sql(const char *nome)
{
    return db::statement(QStringLiteral("U_OrdemServicoDetalhe/") + QLatin1String(nome));
}

} // namespace

RegistroAlteradoPorOutro registroAlterado(const RegrasOrdemServico::Conflito &conflito)
{
    // The members are initialised by position, so this list must follow their declaration order.
    // The empty braces stand for linhas, which the loop fills with one line per difference.
    RegistroAlteradoPorOutro r{conflito.mensagem,   conflito.aberta,   conflito.excluido, {},
                               conflito.armazenado, conflito.mesclado, conflito.nosDois};
    for (const RegrasOrdemServico::Diferenca &d : conflito.diferencas)
        r.linhas << TF_RegistroAlterado::Linha{d.rotulo, d.lida, d.armazenada, d.digitada, d.nosDois};
    return r;
}

// The plano argument becomes part of the SQL text and is not bound as a value, so it must be a
// number turned into text, such as 57, or a column name such as tp.codigo_preventiva.
QString condicaoPlanoDaOrdem(const QString &plano, qint64 equipamento, qint64 ordem, qint64 item)
{
    return sql("CondicaoPlano")
        .arg(plano, QString::number(equipamento), QString::number(ordem), QString::number(item));
}

TF_OrdemServicoDetalheServicosSolicitados::TF_OrdemServicoDetalheServicosSolicitados(db::Query *servicos,
                                                                                     QWidget *parent)
    : TF_DetailGrid5(parent), m_conteudo(std::make_unique<Ui::TF_OrdemServicoDetalheServicosSolicitados>()),
      m_servicos(servicos)
{
    setObjectName(QStringLiteral("F_OrdemServicoDetalheServicosSolicitados"));
    auto *pagina = new QWidget;
    m_conteudo->setupUi(pagina);
    setContent(pagina);
    txtOrdem = m_conteudo->txtOrdem;
    rgTipoServicoSolicitado = m_conteudo->rgTipoServicoSolicitado;
    edtPlanoManutencao = m_conteudo->edtPlanoManutencao;
    btnPlanoManutencao = m_conteudo->btnPlanoManutencao;
    txtPlanoManutencao = m_conteudo->txtPlanoManutencao;
    lblKmHorimetroAtual = m_conteudo->lblKmHorimetroAtual;
    edtKmHorimetroAtual = m_conteudo->edtKmHorimetroAtual;
    txtKmHorimetroAtual = m_conteudo->txtKmHorimetroAtual;
    edtServicoSolicitado = m_conteudo->edtServicoSolicitado;
    btnPlanoManutencao->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Must follow setContent, because retranslate looks the page up under contentArea(). It also
    // gives the choice its P and S values before the choice is bound to TIPO below.
    retranslate();
    // The choice is 52 high while the reading input is hidden: its two buttons keep their full height.
    rgTipoServicoSolicitado->layout()->setContentsMargins(6, 0, 6, 0);
    rgTipoServicoSolicitado->layout()->setSpacing(0);

    const std::pair<ui::DataEditor *, const char *> campos[] = {
        {txtOrdem, "NUMERO_ITEM"},
        {rgTipoServicoSolicitado, "TIPO"},
        {edtPlanoManutencao, "CODIGO_PREVENTIVA"},
        {txtPlanoManutencao, "DESCRICAO_PREVENTIVA"},
        {edtKmHorimetroAtual, "KM_ATUAL"},
        {edtServicoSolicitado, "SERVICO"},
    };
    for (const auto &[editor, campo] : campos)
        editor->setDataSource(servicos, QLatin1String(campo));
    FirstTabField = edtPlanoManutencao;

    using Self = TF_OrdemServicoDetalheServicosSolicitados;
    ui::connectHandler(btnPlanoManutencao, &QToolButton::clicked, this, &Self::btnPlanoManutencaoClick);
    edtPlanoManutencao->setExitHandler([this] { edtPlanoManutencaoExit(); });
    // The guard resets m_saindoDaLeitura even when the plan check aborts; left set, it would keep
    // exibeKmHorimetroAtual from moving the focus to the reading later on.
    edtKmHorimetroAtual->setExitHandler([this] {
        // Leaving the reading checks the plan again; the focus goes on where the user sent it.
        const QScopedValueRollback<bool> saindo(m_saindoDaLeitura, true);
        edtPlanoManutencaoExit();
    });
    // Both inputs are watched so that F3 opens the plan search from either of them.
    edtPlanoManutencao->installEventFilter(this);
    edtKmHorimetroAtual->installEventFilter(this);
    // The choice is written into the row at once; the inputs follow it.
    connect(servicos, &db::Query::fieldChanged, this, [this](db::Field *campo) {
        // The handler changes other fields of the same row; testing the name keeps those changes
        // from calling it again.
        if (campo && campo->name().compare(kTipo, Qt::CaseInsensitive) == 0)
            ui::runHandler(rgTipoServicoSolicitado,
                           [this] { rgTipoServicoSolicitadoPropertiesEditValueChanged(); });
    });
    // Type P with 0 starts the dialog with the reading hidden and the layout set for that.
    exibeKmHorimetroAtual(QStringLiteral("P"), 0);
    // TF_DetailGrid5::Grava calls this when a save is refused because the stored row has changed;
    // without it that error would simply be passed on.
    OnRegistroAlterado = [this] {
        return registroAlterado(RegrasOrdemServico::conflitoServico(*m_servicos));
    };
}

// Defined here, where the generated Ui class is complete, because the unique_ptr needs the full
// type to delete it.
TF_OrdemServicoDetalheServicosSolicitados::~TF_OrdemServicoDetalheServicosSolicitados() = default;

void TF_OrdemServicoDetalheServicosSolicitados::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslate();
    TF_DetailGrid5::changeEvent(event);
}

void TF_OrdemServicoDetalheServicosSolicitados::retranslate()
{
    m_conteudo->retranslateUi(
        contentArea()->findChild<QWidget *>(QStringLiteral("TF_OrdemServicoDetalheServicosSolicitados")));
    setWindowTitle(tr("Ordem Serviço Detalhe - Serviços Solicitados"));
    const QStringList tipos{tr("Plano Manutenção"), tr("Serviço  Solicitado")};
    // The first call, from the constructor, sets the captions together with their stored values P
    // and S. Later language changes replace the captions alone.
    if (rgTipoServicoSolicitado->captions().isEmpty())
        rgTipoServicoSolicitado->setItems(tipos, {QStringLiteral("P"), QStringLiteral("S")});
    else
        rgTipoServicoSolicitado->setCaptions(tipos);
}

// m_servicos is a QPointer and turns null if the editor's dataset is destroyed, hence the test
// before its state is read.
bool TF_OrdemServicoDetalheServicosSolicitados::linhaEmEdicao() const
{
    return m_servicos &&
           (m_servicos->state() == db::Query::State::Edit || m_servicos->state() == db::Query::State::Insert);
}

// The base focuses the plan first; exibeKmHorimetroAtual may then move the focus on to the
// reading. Also runs after B_NovoClick and after a conflict has been resolved, through OnShow.
void TF_OrdemServicoDetalheServicosSolicitados::FormShow()
{
    TF_DetailGrid5::FormShow();
    if (!m_servicos) return;
    if (linhaEmEdicao()) configuraTipoServicoSolicitado();
    // A dataset without an APONTAMENTO column counts as 0, which hides the reading.
    const db::Field *apontamento = m_servicos->findField(QStringLiteral("APONTAMENTO"));
    exibeKmHorimetroAtual(m_servicos->fieldByName(kTipo).asString(),
                          apontamento ? int(apontamento->asInteger()) : 0);
}

void TF_OrdemServicoDetalheServicosSolicitados::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    // The base has saved the previous item and appended a new one, so the inputs are set for the
    // type the new row was given.
    if (linhaEmEdicao()) configuraTipoServicoSolicitado();
}

// Validates before the base posts, so a refused item stays in edit with its values. The plan
// itself is checked during the post, by the editor's BeforePost handler.
void TF_OrdemServicoDetalheServicosSolicitados::Grava()
{
    if (m_servicos && linhaEmEdicao()) {
        // What is typed but not yet written (a field the focus was put into) counts too.
        ui::commitPendingEditors(contentArea());
        validaItem();
    }
    TF_DetailGrid5::Grava();
}

void TF_OrdemServicoDetalheServicosSolicitados::validaItem()
{
    db::Query &q = *m_servicos;
    // Focuses the field only if it can be used, as the reading may be hidden. The abort comes last
    // because it ends the save.
    const auto recusa = [](QWidget *campo, const QString &texto) {
        ui::warning(texto);
        if (campo->isVisible() && campo->isEnabled()) campo->setFocus();
        ui::abortSilently();
    };
    // An item without its text would print as an empty line that nobody can act on.
    if (q.fieldByName(kTipo).asString() != QLatin1String("P") &&
        q.fieldByName(QStringLiteral("SERVICO")).asString().trimmed().isEmpty())
        recusa(edtServicoSolicitado,
               QStringLiteral("ATENÇÃO! É necessário informar o Serviço Solicitado. Por favor verifique."));
    const db::Field &leitura = q.fieldByName(QStringLiteral("KM_ATUAL"));
    if (!leitura.isNull()) {
        const double valor = leitura.asFloat();
        // Written as a negated range so that a value that is not a number is refused too. 0 and
        // 99999999999.9 pass, -0.1 and 100000000000 do not; a null reading is not tested here.
        if (!(valor >= 0 && valor <= kMaiorLeitura))
            recusa(edtKmHorimetroAtual, QStringLiteral("ATENÇÃO! O Km/Horímetro Atual deve estar entre 0 e "
                                                       "99.999.999.999,9. Por favor verifique."));
    }
}

void TF_OrdemServicoDetalheServicosSolicitados::rgTipoServicoSolicitadoPropertiesEditValueChanged()
{
    // Novo appends the row before the dialog is shown, so the TIPO written then is ignored here
    // and FormShow sets up the inputs instead.
    if (isVisible() && linhaEmEdicao()) configuraTipoServicoSolicitado();
}

// Opens the inputs of the row's type and empties those of the other, so that an item never keeps
// both a plan and a text. Needs the row in edit or insert state, which its callers check.
void TF_OrdemServicoDetalheServicosSolicitados::configuraTipoServicoSolicitado()
{
    db::Query &q = *m_servicos;
    const QString tipo = q.fieldByName(kTipo).asString();
    const bool plano = tipo == QLatin1String("P");
    edtPlanoManutencao->setReadOnlyLook(!plano);
    btnPlanoManutencao->setEnabled(plano);
    edtServicoSolicitado->setReadOnlyLook(plano);
    if (plano) {
        // Only a field that holds a value is cleared, so a row already in order is not touched.
        if (!q.fieldByName(QStringLiteral("SERVICO")).isNull())
            q.fieldByName(QStringLiteral("SERVICO")).clear();
        // The reading's visibility is left as it is: it depends on the plan, which
        // edtPlanoManutencaoExit looks up.
        return;
    }
    for (const char *campo : {"CODIGO_PREVENTIVA", "DESCRICAO_PREVENTIVA", "KM_ATUAL"})
        if (!q.fieldByName(QLatin1String(campo)).isNull()) q.fieldByName(QLatin1String(campo)).clear();
    exibeKmHorimetroAtual(tipo, 0);
}

// Shows the reading only for type P with apontamento 1, and moves the choice and the text to make
// room: the text goes from top 114, height 130 to top 141, height 108. Positions are absolute, so
// repeated calls give the same layout.
void TF_OrdemServicoDetalheServicosSolicitados::exibeKmHorimetroAtual(const QString &tipo, int apontamento)
{
    const bool exibe = tipo == QLatin1String("P") && apontamento == 1;
    for (QWidget *w :
         {static_cast<QWidget *>(lblKmHorimetroAtual), static_cast<QWidget *>(edtKmHorimetroAtual),
          static_cast<QWidget *>(txtKmHorimetroAtual)})
        w->setVisible(exibe);
    QRect escolha = rgTipoServicoSolicitado->geometry();
    QRect memo = edtServicoSolicitado->geometry();
    if (exibe) {
        rgTipoServicoSolicitado->setGeometry(escolha.x(), 74, escolha.width(), 107);
        edtServicoSolicitado->setGeometry(memo.x(), 141, memo.width(), 108);
        // Without the m_saindoDaLeitura test, leaving the reading would put the focus straight
        // back into it.
        if (!m_saindoDaLeitura && edtKmHorimetroAtual->isVisibleTo(this) && edtKmHorimetroAtual->isEnabled())
            edtKmHorimetroAtual->setFocus();
    } else {
        rgTipoServicoSolicitado->setGeometry(escolha.x(), 86, escolha.width(), 52);
        edtServicoSolicitado->setGeometry(memo.x(), 114, memo.width(), 130);
    }
}

// F3 is consumed even while the search button is disabled, so it goes no further for a free-text
// item.
bool TF_OrdemServicoDetalheServicosSolicitados::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edtPlanoManutencao || watched == edtKmHorimetroAtual) &&
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        if (btnPlanoManutencao->isEnabled()) btnPlanoManutencao->click();
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_OrdemServicoDetalheServicosSolicitados::btnPlanoManutencaoClick()
{
    if (!btnPlanoManutencao->isEnabled() || !m_servicos || !OrdemServico) return;
    edtPlanoManutencao->setFocus();
    if (!F_PesquisaGlobal5) return;
    // The condition gets the plan column in place of a code, so the search offers plans under the
    // same rule that buscaPlano applies to a typed one.
    const QString statement =
        sql("PesquisaPlano")
            .arg(condicaoPlanoDaOrdem(
                QStringLiteral("tp.codigo_preventiva"),
                OrdemServico->fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).asInteger(),
                OrdemServico->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(),
                m_servicos->fieldByName(QStringLiteral("ID_ITEM_ORDEM_SERVICO")).asInteger()));
    const QVariant codigo = F_PesquisaGlobal5->Open(statement, 1, 2, 3, pgWordSearch, {});
    // A null code means nothing was chosen, and the row stays untouched.
    if (codigo.isNull()) return;
    if (!linhaEmEdicao()) m_servicos->edit();
    m_servicos->fieldByName(kPlano).setValue(codigo);
    // Setting the field from code is not an exit from the input, so the check is called directly
    // to fill in the description and show the reading.
    edtPlanoManutencaoExit();
}

void TF_OrdemServicoDetalheServicosSolicitados::edtPlanoManutencaoExit()
{
    if (!m_servicos || !OrdemServico || !linhaEmEdicao()) return;
    db::Query &q = *m_servicos;
    db::Field &descricao = q.fieldByName(QStringLiteral("DESCRICAO_PREVENTIVA"));
    // An empty plan is no error at this point, so the user can move through the field freely; the
    // editor's BeforePost demands one for type P.
    if (edtPlanoManutencao->text().trimmed().isEmpty()) {
        descricao.clear();
        return;
    }
    const auto registro = buscaPlano(q.fieldByName(kPlano).asInteger());
    if (!registro) {
        ui::warning(QStringLiteral("ATENÇÃO! Plano Manutenção não Localizado. Por favor verifique."));
        // Cleared before the abort, so that the description of an earlier plan does not stay
        // beside a refused code.
        descricao.clear();
        ui::abortSilently();
    }
    // Indexes 0 and 1 follow the column list in buscaPlano, DESCRICAO and then APONTAMENTO, and
    // must change along with it.
    descricao.setValue((*registro)[0].value());
    exibeKmHorimetroAtual(q.fieldByName(kTipo).asString(), int((*registro)[1].value().toDouble()));
}

// Uses the same APONTAMENTO expression as the editor's BeforePost, so the reading is shown for the
// plans that require it; change the two together. OrdemServico and m_servicos are used untested,
// so callers check them first.
std::unique_ptr<db::Params> TF_OrdemServicoDetalheServicosSolicitados::buscaPlano(qint64 plano) const
{
    return BuscaRegistro(
        QStringLiteral("KELVO_FRO.PREVENTIVA_TIPO"),
        QStringLiteral("DESCRICAO, DECODE(GATILHO, 1, NVL(GATILHO_AUTOMATICO, 0), 1) APONTAMENTO"),
        QStringLiteral("CODIGO_PREVENTIVA"),
        condicaoPlanoDaOrdem(
            QString::number(plano),
            OrdemServico->fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).asInteger(),
            OrdemServico->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(),
            m_servicos->fieldByName(QStringLiteral("ID_ITEM_ORDEM_SERVICO")).asInteger()),
        plano);
}

bool TF_OrdemServicoDetalheServicosSolicitados::FormClose()
{
    // A plan code that the plan check refuses can never be saved: leaving the dialog discards it
    // with the unsaved row, rather than holding the user in the field until the code is corrected.
    if (m_servicos && OrdemServico && linhaEmEdicao() &&
        m_servicos->fieldByName(kTipo).asString() == QLatin1String("P")) {
        // Reads the typed text, since it may not have been written to the field yet. Text such as
        // 12a is not a number and is refused without a lookup.
        const QString texto = edtPlanoManutencao->text().trimmed();
        bool numero = false;
        const qint64 plano = texto.toLongLong(&numero);
        if (!texto.isEmpty() && (!numero || !buscaPlano(plano))) {
            // Decided before the base runs, because its ExecutaOnExit would call the plan check,
            // whose abort keeps the window open. Returning true closes without the question about
            // saving.
            Cancela();
            return true;
        }
    }
    // An empty or accepted plan, or a free-text item, takes the usual way, where the base asks
    // whether to save pending changes.
    return TF_DetailGrid5::FormClose();
}
