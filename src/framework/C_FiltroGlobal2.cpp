#include "framework/C_FiltroGlobal2.h"

#include "ui_C_FiltroGlobal2.h"

#include "data/U_Rotinas.h"
#include "framework/StatementClauses.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/SqlNames.h"
#include "platform/db/Statements.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QWheelEvent>

namespace framework {

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), ui::DataEditor(this)
{
    setEditable(false);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { chosen(); });
}

void DBComboBox::setItemList(const QStringList &items)
{
    QStringList list = items;
    if (m_sorted) list.sort();
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(list);
    }
    reload();
}

void DBComboBox::chosen()
{
    if (isLoading()) return;
    userChanged();
    if (!hasPendingChange()) return; // refused: the field cannot be changed now
    if (ui::runHandler(this, [this] { commitPending(); })) emit changed();
}

void DBComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    focusEntered();
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    focusLeft(event->reason());
}

void DBComboBox::showValue(const db::Field *field)
{
    // The fields are fixed-width texts: a shorter value comes padded.
    setCurrentIndex(field ? findText(field->asString().trimmed()) : -1);
}

void DBComboBox::writeValue(db::Field &field)
{
    field.setValue(currentText());
}

// ---------------------------------------------------------------- DBCtrlGrid

namespace {

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return db::floatToText(value.toDouble());
    if (value.typeId() == QMetaType::QDateTime) return db::dateTimeToText(value.toDateTime());
    return value.toString();
}

} // namespace

DBCtrlGrid::DBCtrlGrid(QWidget *parent)
    : QWidget(parent), m_panel(new QWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::ClickFocus); // a click on a drawn panel takes the focus, so the editors write
    m_panel->setObjectName(QStringLiteral("DBCtrlGrid_Panel"));
    m_panel->setAutoFillBackground(true);
    QPalette current = m_panel->palette();
    current.setColor(QPalette::Window, QColor(204, 222, 244));
    m_panel->setPalette(current);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int top) {
        if (m_refreshing) return;
        m_top = top;
        // The scroll bar scrolls the records: the current one follows into view.
        const int row = m_query && m_query->isActive() ? m_query->currentRow() : -1;
        if (row >= 0 && row < m_top)
            moveTo(m_top);
        else if (row >= m_top + m_rowCount)
            moveTo(m_top + m_rowCount - 1);
        refresh();
    });
    refresh();
}

void DBCtrlGrid::setDataSource(db::Query *query)
{
    if (m_query) disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        const auto update = [this] { refresh(); };
        connect(query, &db::Query::activeChanged, this, update);
        connect(query, &db::Query::rowsReset, this, update);
        connect(query, &db::Query::rowInserted, this, update);
        connect(query, &db::Query::rowRemoved, this, update);
        connect(query, &db::Query::rowChanged, this, update);
        connect(query, &db::Query::currentRowChanged, this, update);
        connect(query, &db::Query::stateChanged, this, update);
    }
    refresh();
}

void DBCtrlGrid::setRowCount(int rows)
{
    m_rowCount = std::max(1, rows);
    updateGeometry();
    refresh();
}

void DBCtrlGrid::setPanelHeight(int height)
{
    m_panelHeight = std::max(1, height);
    updateGeometry();
    refresh();
}

void DBCtrlGrid::adoptControls()
{
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w == m_panel || w == m_scroll) continue;
        const QRect geometry = w->geometry();
        const bool hidden = w->isHidden();
        w->setParent(m_panel);
        w->setGeometry(geometry);
        w->setVisible(!hidden);
    }
}

QRect DBCtrlGrid::panelRect(int row) const
{
    const int slot = row - m_top;
    if (slot < 0 || slot >= m_rowCount) return {};
    return QRect(1, 1 + slot * m_panelHeight, width() - 2 - m_scroll->width(), m_panelHeight);
}

QSize DBCtrlGrid::sizeHint() const
{
    return QSize(400, m_rowCount * m_panelHeight + 2);
}

void DBCtrlGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scroll->setGeometry(width() - 1 - bar, 1, bar, height() - 2);
    refresh();
}

void DBCtrlGrid::refresh()
{
    const bool active = m_query && m_query->isActive();
    const int count = active ? m_query->rowCount() : 0;
    const int current = active ? m_query->currentRow() : -1;
    if (current >= 0) {
        if (current < m_top)
            m_top = current;
        else if (current >= m_top + m_rowCount)
            m_top = current - m_rowCount + 1;
    }
    const int maxTop = std::max(0, count - m_rowCount);
    m_top = std::clamp(m_top, 0, maxTop);
    m_refreshing = true;
    m_scroll->setRange(0, maxTop);
    m_scroll->setPageStep(m_rowCount);
    m_scroll->setValue(m_top);
    m_refreshing = false;
    // With no record the live panel waits on the first place: typing there starts the first one.
    m_panel->setGeometry(panelRect(current >= 0 ? current : m_top));
    update();
}

void DBCtrlGrid::moveTo(int row)
{
    if (!m_query || !m_query->isActive() || row < 0 || row >= m_query->rowCount() ||
        row == m_query->currentRow())
        return;
    db::Query *query = m_query;
    ui::runHandler(this, [&] {
        ui::commitPendingEditors(m_panel);
        query->setCurrentRow(row);
    });
}

void DBCtrlGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const bool active = m_query && m_query->isActive();
    const int count = active ? m_query->rowCount() : 0;
    const int current = active ? m_query->currentRow() : -1;
    painter.setPen(palette().color(QPalette::Midlight));
    for (int slot = 0; slot < m_rowCount; ++slot) {
        const int row = m_top + slot;
        const QRect place = panelRect(row);
        if (row < count && row != current) paintRecord(painter, row, place);
        painter.setPen(palette().color(QPalette::Midlight));
        painter.drawLine(place.bottomLeft(), place.bottomRight());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A record other than the current one, drawn as its controls would show it.
void DBCtrlGrid::paintRecord(QPainter &painter, int row, const QRect &place)
{
    const auto controls = m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        auto *editor = dynamic_cast<ui::DataEditor *>(control);
        if (!editor || control->isHidden()) continue;
        const db::Field *field = m_query->findField(editor->dataField());
        if (!field) continue;
        const QRect box = control->geometry().translated(place.topLeft());
        const QString text = displayText(m_query->value(row, field->index()));
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.rect = box;
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            option.currentText = text.trimmed();
            option.editable = false;
            option.frame = true;
            style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
            style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, combo);
        } else {
            QStyleOptionFrame option;
            option.initFrom(control);
            option.rect = box;
            option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            option.state |= QStyle::State_Sunken;
            option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, control);
            option.midLineWidth = 0;
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, control);
            const QRect textRect =
                style()->subElementRect(QStyle::SE_LineEditContents, &option, control).adjusted(2, 0, -2, 0);
            painter.setPen(control->palette().color(QPalette::Text));
            painter.setFont(control->font());
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }
}

void DBCtrlGrid::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_query || !m_query->isActive()) return;
    const int slot = (event->position().toPoint().y() - 1) / m_panelHeight;
    if (slot >= 0 && slot < m_rowCount) moveTo(m_top + slot);
}

void DBCtrlGrid::wheelEvent(QWheelEvent *event)
{
    if (!m_query || !m_query->isActive()) return;
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) moveTo(std::clamp(m_query->currentRow() - steps, 0, m_query->rowCount() - 1));
    event->accept();
}

void DBCtrlGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_query || !m_query->isActive() || m_query->isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_query->currentRow();
    const int last = m_query->rowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        moveTo(std::max(0, current - 1));
        break;
    case Qt::Key_Down:
        moveTo(std::min(last, current + 1));
        break;
    case Qt::Key_PageUp:
        moveTo(std::max(0, current - m_rowCount));
        break;
    case Qt::Key_PageDown:
        moveTo(std::min(last, current + m_rowCount));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- DBNavigator

DBNavigator::DBNavigator(QWidget *parent)
    : QWidget(parent), m_insert(new QToolButton(this)), m_delete(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::pair<QToolButton *, const char *> buttons[] = {{m_insert, "nbInsert"}, {m_delete, "nbDelete"}};
    for (auto [button, name] : buttons) {
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(28, 25);
        button->setFocusPolicy(Qt::NoFocus);
        QFont bold = button->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        button->setFont(bold);
        layout->addWidget(button);
    }
    m_insert->setText(QStringLiteral("+"));
    m_delete->setText(QString(QChar(0x2212)));
    connect(m_insert, &QToolButton::clicked, this, [this] { act(true); });
    connect(m_delete, &QToolButton::clicked, this, [this] { act(false); });
    updateButtons();
}

void DBNavigator::setDataSource(db::Query *query)
{
    if (m_query) disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        const auto update = [this] { updateButtons(); };
        connect(query, &db::Query::activeChanged, this, update);
        connect(query, &db::Query::rowsReset, this, update);
        connect(query, &db::Query::rowInserted, this, update);
        connect(query, &db::Query::rowRemoved, this, update);
        connect(query, &db::Query::stateChanged, this, update);
    }
    updateButtons();
}

void DBNavigator::updateButtons()
{
    const bool active = m_query && m_query->isActive();
    m_insert->setEnabled(active);
    m_delete->setEnabled(active && !m_query->isEmpty());
}

void DBNavigator::act(bool inserting)
{
    if (!m_query) return;
    db::Query *query = m_query;
    ui::runHandler(this, [&] {
        // What is typed but not yet written belongs to the current record, as when leaving it.
        ui::commitPendingEditors(window());
        if (inserting)
            query->insert();
        else
            query->remove();
    });
}

} // namespace framework

// ---------------------------------------------------------------- TF_FiltroGlobal2

namespace {

// Names of the parameters that carry the criteria's values; the caller's own never start so.
const QString kPrefixoValor = QStringLiteral("FILTRO_VALOR_");

struct Operador
{
    const char *nome;
    const char *sql;
};

constexpr Operador kOperadores[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// How a value is read, by the class of the column it is compared with.
enum class Classe { Texto, Data, Numero };

Classe classeDe(const db::Field &field)
{
    switch (field.type()) {
    case db::ColumnType::String:
    case db::ColumnType::Memo:
        return Classe::Texto;
    case db::ColumnType::DateTime:
        return Classe::Data;
    default:
        return Classe::Numero;
    }
}

// A value that is no date: the user is told how to write one and the filter stops.
struct DataInvalida
{
};
// A criterion the database could not take (a value that is no number, an unknown column...).
struct CriterioInvalido
{
};

QVariant valorDaClasse(Classe classe, const QString &texto)
{
    switch (classe) {
    case Classe::Texto:
        return texto;
    case Classe::Data: {
        const QDate data = QDate::fromString(texto, QStringLiteral("d/M/yyyy"));
        if (!data.isValid()) throw DataInvalida();
        return QDateTime(data, QTime(0, 0));
    }
    case Classe::Numero: {
        bool ok = false;
        const double numero = db::textToFloat(texto, &ok);
        if (!ok) throw CriterioInvalido();
        return numero;
    }
    }
    return {};
}

// The elements of a list written as in SQL: numbers as they are, texts in single quotes (a quote
// inside doubled), separated by commas; surrounding parentheses are optional.
QStringList elementosDaLista(QString texto)
{
    texto = texto.trimmed();
    if (texto.startsWith(QLatin1Char('(')) && texto.endsWith(QLatin1Char(')')))
        texto = texto.mid(1, texto.size() - 2);
    QStringList elementos;
    QString atual;
    bool entreAspas = false;
    bool citado = false;
    const auto fecha = [&] {
        const QString elemento = citado ? atual : atual.trimmed();
        if (!citado && elemento.isEmpty()) throw CriterioInvalido();
        elementos << elemento;
        atual.clear();
        citado = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar ch = texto.at(i);
        if (entreAspas) {
            if (ch != QLatin1Char('\''))
                atual += ch;
            else if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\''))
                atual += texto.at(++i);
            else
                entreAspas = false;
        } else if (ch == QLatin1Char('\'')) {
            if (citado || !atual.trimmed().isEmpty()) throw CriterioInvalido();
            atual.clear();
            entreAspas = citado = true;
        } else if (ch == QLatin1Char(',')) {
            fecha();
        } else if (citado && !ch.isSpace()) {
            throw CriterioInvalido();
        } else {
            atual += ch;
        }
    }
    if (entreAspas) throw CriterioInvalido();
    fecha();
    return elementos;
}


bool ehValorDoFiltro(const QString &parametro)
{
    return parametro.startsWith(kPrefixoValor, Qt::CaseInsensitive);
}

using Valores = QVector<QPair<QString, QVariant>>;

// The caller's parameters take their saved values by position; the criteria's by name.
void atribuiParametros(db::Query &query, const QVector<QVariant> &posicionais, const Valores &valores)
{
    int posicao = 0;
    for (db::Param &param : query.params()) {
        if (ehValorDoFiltro(param.name())) continue;
        if (posicao < posicionais.size()) param.setValue(posicionais.at(posicao));
        ++posicao;
    }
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

    QPalette white = ui->Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->Panel_ToolBar->setPalette(white);
    const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
        {B_OK1, QStyle::SP_DialogApplyButton},
        {B_Cancela1, QStyle::SP_DialogCancelButton},
    };
    for (auto [button, picture] : pictures) {
        button->setIcon(style()->standardIcon(picture));
        button->setIconSize(QSize(16, 16));
        button->setFixedWidth(65);
        QFont bold = button->font();
        bold.setPointSize(8);
        bold.setBold(true);
        button->setFont(bold);
        QPalette navy = button->palette();
        navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
        button->setPalette(navy);
        button->setFocusPolicy(Qt::NoFocus);
    }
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

    Q_Criterio = new db::Query(this, kDatabaseName);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Q_Criterio->setSql(db::statementLines(QStringLiteral("C_FiltroGlobal2/Q_Criterio")));
    Q_Criterio->setCachedUpdates(true);
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    Upd_Criterio->insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio->modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio->deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio->setUpdateObject(Upd_Criterio);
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
    ui::connectHandler(DBComboBox2, &framework::DBComboBox::changed, this, &Self::DBComboBox2Change);
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
    setFixedSize(sizeHint());
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

QStringList TF_FiltroGlobal2::operadores()
{
    QStringList nomes;
    for (const Operador &operador : kOperadores)
        nomes << QLatin1String(operador.nome);
    return nomes;
}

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
    if (campo.asString().trimmed().isEmpty()) campo.setValue(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change()
{
    const QString operador = Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString().trimmed();
    if (operador == QLatin1String("NULO")) Q_Criterio->fieldByName(QStringLiteral("VALOR1")).clear();
    if (operador != QLatin1String("ENTRE")) Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
}

void TF_FiltroGlobal2::DBEdit1Click()
{
    const db::Field *operador = Q_Criterio->findField(QStringLiteral("OPERADOR"));
    const bool nulo = operador && operador->asString().trimmed() == QLatin1String("NULO");
    DBEdit1->setReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click()
{
    const db::Field *operador = Q_Criterio->findField(QStringLiteral("OPERADOR"));
    const bool entre = operador && operador->asString().trimmed() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// ---------------------------------------------------------------- Filtro

void TF_FiltroGlobal2::Filtro(db::Query &MTable)
{
    const QStringList colunas = MTable.fieldNames();
    DBComboBox1->setItemList(colunas);
    CampoDefault = colunas.value(0);

    // The criteria's own parameters of a former filter are not the caller's: they are rebuilt below.
    ParametersValues.clear();
    for (const db::Param &param : MTable.params())
        if (!ehValorDoFiltro(param.name())) ParametersValues << param.value();
    const auto limpa = qScopeGuard([this] { ParametersValues.clear(); });

    const QStringList original = MTable.sql();

    Q_Criterio->open();
    Q_Criterio->first();
    OK = false;
    if (showModal() != ui::mrOk) return;

    ui::commitPendingEditors(this);
    Q_Criterio->first();
    // The former condition goes; the order stays after the new one.
    const clauses::StatementParts partes = clauses::split(original);
    QStringList trabalho = partes.head;
    const QStringList cauda = partes.orderBy;

    Valores valores;
    const auto lugar = [&valores](const QVariant &valor) {
        const QString nome = kPrefixoValor + QString::number(valores.size() + 1);
        valores << qMakePair(nome, valor);
        return QLatin1Char(':') + nome;
    };
    bool valido = true;
    bool primeiro = true;
    try {
        while (!Q_Criterio->eof()) {
            const auto texto = [this](const char *campo) {
                return Q_Criterio->fieldByName(QLatin1String(campo)).asString().trimmed();
            };
            const QString conector = primeiro                                   ? QString()
                                     : texto("CONECTOR") == QLatin1String("E")  ? QStringLiteral("AND")
                                     : texto("CONECTOR") == QLatin1String("OU") ? QStringLiteral("OR")
                                                                                : QString();
            const QString nomeOperador = texto("OPERADOR");
            const Operador *operador = nullptr;
            for (const Operador &candidato : kOperadores)
                if (nomeOperador == QLatin1String(candidato.nome)) operador = &candidato;
            // Only a column of the caller's own list reaches the statement text.
            const QString nomeCampo = texto("CAMPO");
            const db::Field *campo =
                colunas.contains(nomeCampo, Qt::CaseInsensitive) ? MTable.findField(nomeCampo) : nullptr;
            if (!operador || !campo) throw CriterioInvalido();
            const Classe classe = classeDe(*campo);
            QString valor = texto("VALOR1");
            if (nomeOperador == QLatin1String("INICIADO"))
                valor = valor + QLatin1Char('%');
            else if (nomeOperador == QLatin1String("FINALIZADO"))
                valor = QLatin1Char('%') + valor;
            else if (nomeOperador == QLatin1String("CONTENDO"))
                valor = QLatin1Char('%') + valor + QLatin1Char('%');

            QString lugarDoValor;
            if (nomeOperador == QLatin1String("NULO")) {
                // no value
            } else if (nomeOperador == QLatin1String("ENTRE")) {
                lugarDoValor = lugar(valorDaClasse(classe, valor)) + QStringLiteral(" AND ") +
                               lugar(valorDaClasse(classe, texto("VALOR2")));
            } else if (nomeOperador == QLatin1String("DENTRO")) {
                QStringList lugares;
                for (const QString &elemento : elementosDaLista(valor))
                    lugares << lugar(valorDaClasse(classe, elemento));
                lugarDoValor = QLatin1Char('(') + lugares.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else {
                lugarDoValor = lugar(valorDaClasse(classe, valor));
            }

            if (primeiro) trabalho << clauses::kWhereMarker << QStringLiteral("WHERE ");
            trabalho << conector + QStringLiteral("  ") + db::quoteIdentifier(campo->name()) + QLatin1Char(' ') +
                            QLatin1String(operador->sql) + QLatin1Char(' ') + lugarDoValor;
            primeiro = false;
            Q_Criterio->next();
        }
    } catch (const DataInvalida &) {
        ui::error(tr("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        return;
    } catch (const CriterioInvalido &) {
        valido = false;
    }

    if (valido) {
        // The composed statement is tried without reading a row; whatever the database says is only
        // taken as "not valid".
        QryTeste->close();
        QryTeste->setSql(trabalho +
                         QStringList{primeiro ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0")});
        atribuiParametros(*QryTeste, ParametersValues, valores);
        try {
            QryTeste->open();
        } catch (const std::exception &) {
        }
        valido = QryTeste->isActive();
        QryTeste->close();
    }
    if (!valido) {
        ui::error(tr("Erro no Critério de Seleção!"));
        return;
    }
    MTable.close();
    MTable.setSql(trabalho + cauda);
    atribuiParametros(MTable, ParametersValues, valores);
    MTable.open();
    OK = true;
}
