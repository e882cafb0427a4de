/*
 * Asks the user how to settle a save that collided with someone else's. One call to pergunta sets
 * the texts, hides what does not apply, fills and measures the comparison table, and then runs the
 * dialog modally. The buttons and Escape only set a modal result, which pergunta reduces to one of
 * three answers. Texts, visibility and rows are set anew on each call, so the same instance can be
 * asked again.
 */
#include "framework/U_RegistroAlterado.h"

#include "ui_U_RegistroAlterado.h"

#include <algorithm>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace {

// Whatever the language, a deleted record is said in the system's own words, as the refusal is.
const QString kExcluido =
    QStringLiteral("O registro foi excluído por outro usuário: o que foi digitado não pode ser gravado.");

} // namespace

TF_RegistroAlterado::TF_RegistroAlterado(QWidget *parent)
    : ui::Form(parent), m_ui(std::make_unique<Ui::TF_RegistroAlterado>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_RegistroAlterado"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    m_ui->imgIcone->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const int lado = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_ui->imgIcone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(lado, lado));
    QFont negrito = m_ui->lblMensagem->font();
    negrito.setBold(true);
    m_ui->lblMensagem->setFont(negrito);
    m_ui->tblDiferencas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->tblDiferencas->horizontalHeader()->setStretchLastSection(true);
    connect(m_ui->btnManter, &QPushButton::clicked, this, [this] { setModalResult(mrManter); });
    connect(m_ui->btnDescartar, &QPushButton::clicked, this, [this] { setModalResult(mrDescartar); });
    connect(m_ui->btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(ui::mrCancel); });
}

TF_RegistroAlterado::~TF_RegistroAlterado() = default;

QColor TF_RegistroAlterado::corDaMarca()
{
    return QColor(255, 214, 153);
}

int TF_RegistroAlterado::pergunta(const QString &mensagem, const QString &estacao,
                                  const QVector<Linha> &linhas, bool excluido)
{
    m_ui->lblMensagem->setText(mensagem);
    // For a deleted record the fixed sentence takes the place of the workstation, even if one was
    // given. With neither to show, the label is hidden.
    m_ui->lblEstacao->setText(excluido ? kExcluido : estacao);
    m_ui->lblEstacao->setVisible(excluido || !estacao.isEmpty());
    m_ui->lblInstrucao->setVisible(!excluido);
    m_ui->tblDiferencas->setVisible(!excluido);
    m_ui->btnManter->setVisible(!excluido);
    m_ui->btnDescartar->setVisible(!excluido);

    QTableWidget *tabela = m_ui->tblDiferencas;
    // A smaller count than in an earlier call discards the surplus rows. The table owns the items
    // given to setItem and deletes the ones they replace.
    tabela->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas[i];
        // The order here is the column order: field, value as read, value stored now, value typed.
        // It must match the columns of the table.
        const QString textos[] = {l.campo, l.lida, l.gravada, l.digitada};
        for (int coluna = 0; coluna < 4; ++coluna) {
            auto *celula = new QTableWidgetItem(textos[coluna]);
            celula->setToolTip(textos[coluna]);
            if (l.nosDois) {
                celula->setBackground(corDaMarca());
                QFont negrito = tabela->font();
                negrito.setBold(true);
                celula->setFont(negrito);
            }
            tabela->setItem(i, coluna, celula);
        }
    }
    tabela->resizeColumnsToContents();
    tabela->resizeRowsToContents();
    // The whole table on view where the screen allows: every column, and up to a dozen rows.
    int largura = 2 * tabela->frameWidth() + tabela->verticalScrollBar()->sizeHint().width();
    for (int coluna = 0; coluna < tabela->columnCount(); ++coluna)
        largura += tabela->columnWidth(coluna);
    int altura = 2 * tabela->frameWidth() + tabela->horizontalHeader()->sizeHint().height();
    for (int i = 0; i < tabela->rowCount(); ++i)
        altura += tabela->rowHeight(i);
    // Four columns of 100 with a frame of 1 and a scroll bar of 16 add up to 418, which is raised
    // to 560; a total of 1200 is held at 1000.
    tabela->setMinimumWidth(std::clamp(largura, 560, 1000));
    // With rows of 30, a header of 25 and a frame of 1, three rows need 117 and are shown whole,
    // while twenty need 627 and are cut to 385. The cap counts default row heights, so fewer than
    // twelve taller rows fit.
    tabela->setFixedHeight(std::min(altura, 12 * tabela->verticalHeader()->defaultSectionSize() +
                                                tabela->horizontalHeader()->sizeHint().height()));
    adjustSize();
    // Nothing is lost by a key pressed too soon: the focus waits on the answer that changes nothing.
    m_ui->btnCancelar->setDefault(true);
    m_ui->btnCancelar->setFocus();
    const int resposta = showModal();
    // Any result other than the two explicit choices, such as one from closing the window, counts
    // as cancelling, so the caller has just three cases to handle.
    return resposta == mrManter || resposta == mrDescartar ? resposta : ui::mrCancel;
}

bool TF_RegistroAlterado::formKeyPress(QKeyEvent *event)
{
    // Escape is answered here and reported as handled; the remaining keys go to the base form.
    if (event->key() == Qt::Key_Escape) {
        setModalResult(ui::mrCancel);
        return true;
    }
    return ui::Form::formKeyPress(event);
}

void TF_RegistroAlterado::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}
