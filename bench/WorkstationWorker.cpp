#include "WorkstationWorker.h"

#include "WorkstationAudit.h"

#include "editing/U_OrdemServicoDetalhe.h"
#include "editing/U_OrdemServicoDetalheServicosSolicitados.h"
#include "framework/NumEdit.h"
#include "library/Library.h"
#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/Query.h"
#include "platform/db/Secrets.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/db/Statements.h"
#include "platform/report/Output.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RowMarks.h"
#include "printing/U_RelatorioOrdemServico.h"
#include "routines/U_Rotinas.h"
#include "serviceorders/U_OrdemServico.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <random>
#include <string>

namespace workstations {

namespace {

const QString kEditor = QStringLiteral("F_OrdemServicoDetalhe");
const QString kDialogo = QStringLiteral("F_OrdemServicoDetalheServicosSolicitados");
const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
const QString kLeitura = QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO");

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs `action` once, when the modal window of that object name is in front, from inside its own
// message loop, as a user acting in it would. The watch ends when the object goes.
class ModalAction
{
public:
    ModalAction(QString name, std::function<void(QWidget *)> action)
        : m_name(std::move(name)), m_action(std::move(action))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->objectName() != m_name) return;
            m_timer.stop();
            m_acted = true;
            // Nothing may leave a slot: a failure of this program's own steps puts the window away,
            // so that the click that opened it returns, and is given back there.
            try {
                m_action(modal);
            } catch (const std::exception &e) {
                m_failure = e.what();
                modal->hide();
            }
        });
        m_timer.start();
    }
    bool acted() const { return m_acted; }
    // Passes on what went wrong in the action.
    void check() const
    {
        if (!m_failure.empty()) throw std::runtime_error(m_failure);
    }

private:
    QString m_name;
    std::function<void(QWidget *)> m_action;
    QTimer m_timer;
    bool m_acted = false;
    std::string m_failure;
};

// Closes a window the user is done with; what it still holds unsaved is discarded (the question
// is answered No).
void fecha(QWidget *janela)
{
    if (janela->isVisible()) janela->close();
    if (janela->isVisible()) {
        janela->hide();
        throw std::runtime_error("a window refused to close");
    }
}

QToolButton *botao(QWidget *janela, const char *nome)
{
    auto *b = janela->findChild<QToolButton *>(QLatin1String(nome));
    if (!b) throw std::runtime_error(std::string("no button ") + nome);
    return b;
}

// A click on "&Grava". A save refused as changed by another workstation opens its dialog: the clerk
// keeps what was typed when `manter` says so (a record deleted meanwhile offers only "Cancelar"),
// otherwise cancels.
struct Recusa
{
    bool abriu = false;
    bool manteve = false;
    QString mensagem;
};
Recusa clicaGrava(QWidget *janela, bool manter)
{
    Recusa r;
    ModalAction dialogo(QStringLiteral("F_RegistroAlterado"), [&](QWidget *d) {
        r.abriu = true;
        if (auto *texto = d->findChild<QLabel *>(QStringLiteral("lblMensagem"))) r.mensagem = texto->text();
        auto *b =
            d->findChild<QPushButton *>(manter ? QStringLiteral("btnManter") : QStringLiteral("btnCancelar"));
        if (!b || !b->isVisible()) b = d->findChild<QPushButton *>(QStringLiteral("btnCancelar"));
        if (!b) throw std::runtime_error("no answer in the refusal dialog");
        r.manteve = b->objectName() == QLatin1String("btnManter");
        b->click();
    });
    QToolButton *grava = janela->findChild<QToolButton *>(QStringLiteral("B_Grava"));
    if (!grava) throw std::runtime_error("no button B_Grava");
    grava->click();
    dialogo.check();
    return r;
}

// Saves in `janela`; after "Manter o que digitei" saves once more (a second refusal is cancelled).
// `lido` gives the value the save now goes from, as the refusal showed it stored; the record says
// how it ended.
void gravaComoOFuncionario(QWidget *janela, bool manter, const std::function<QVariant()> &lido, Record &grava,
                           const std::function<Outcome(QString &)> &resultado)
{
    Recusa recusa = clicaGrava(janela, manter);
    if (recusa.manteve) {
        const QVariant agora = lido();
        const Recusa outra = clicaGrava(janela, false);
        if (!outra.abriu) {
            grava.kept = true;
            grava.read = agora;
        } else {
            recusa = outra;
        }
    }
    grava.outcome = resultado(grava.message);
    if (recusa.abriu && !grava.kept && grava.outcome != Outcome::Error && grava.outcome != Outcome::Busy) {
        grava.outcome = Outcome::Stale;
        grava.message = recusa.mensagem;
    }
}

Outcome outcomeOf(db::Error::Kind kind)
{
    switch (kind) {
    case db::Error::Kind::Stale:
        return Outcome::Stale;
    case db::Error::Kind::Busy:
        return Outcome::Busy;
    default:
        return Outcome::Error;
    }
}

// The suite program's parameters of the session, as the host leaves them for DBSync.
void leaveSessionParameters(db::Database &database, const WorkerOptions &o)
{
    const QList<QPair<QString, QString>> parameters = {
        {QStringLiteral("SERVER NAME"),
         // Only the masked form is stored: the session table is read by others.
         db::isPostgresServer(o.server) ? db::maskSecrets(db::postgresServerName(o.server))
                                        : QStringLiteral("sqlite:") + QFileInfo(o.server).absoluteFilePath()},
        {QStringLiteral("USER NAME"), o.user},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
        {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
    };
    int ordem = 0;
    for (const auto &[nome, valor] : parameters) {
        ++ordem;
        database.execute(db::statement(QStringLiteral("bench_workstations/ParametroSessao")),
                         [&](const QString &p) -> QVariant {
                             if (p == QLatin1String("NAME")) return QStringLiteral("*BDE*") + nome;
                             if (p == QLatin1String("C_VALUE")) return valor;
                             return ordem;
                         });
    }
}

class Workstation
{
public:
    explicit Workstation(const WorkerOptions &options)
        : o(options), m_rng(options.seed), m_log(options.log),
          m_responder([this](const ui::RecordedMessage &m) {
              m_mensagens << m.text;
              // Told that another workstation has the order open, the clerk goes on (the save's own
              // check guards the order).
              if (m.buttonSet == ui::Buttons::ContinueCancel) {
                  ++m_avisosOrdemAberta;
                  return ui::mrContinue;
              }
              // Nobody is asked to save twice: a window closed with changes discards them.
              return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : ui::mrNo;
          })
    {
    }

    bool begin();
    void work();
    void end();

private:
    Record start(const QString &kind);
    void finish(const Record &r);
    void limpa();
    // What the user was told: the error the library's route showed, a refusal when the step did not
    // complete, otherwise that it was stored.
    Outcome told(bool completou, QString &mensagem) const;

    void refresh(const QString &kind);
    void edit();
    void create();
    void closing(const QString &kind);
    void print();
    void pausa();

    struct Linha
    {
        qint64 numero = 0;
        int nivel = Aberta;
    };
    QVector<Linha> linhas(std::optional<int> nivel) const;
    template <class T> const T &sorteia(const QVector<T> &v)
    {
        return v.at(qsizetype(std::uniform_int_distribution<qsizetype>(0, v.size() - 1)(m_rng)));
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }

    const WorkerOptions &o;
    std::mt19937_64 m_rng;
    QFile m_log;
    qint64 m_seq = 0;
    suitedb::Handle m_arquivo;
    std::unique_ptr<db::postgres::PgConnection> m_servidor;
    HostSession m_sessao{};
    TF_OrdemServico *m_form = nullptr;
    QString m_filtro = QStringLiteral("refresh_today");
    QDate m_hoje;
    // What the user was shown during the current action.
    ui::MessageResponder m_responder;
    QStringList m_mensagens;
    int m_avisosOrdemAberta = 0; // boxes naming another workstation that had the order open
    std::optional<db::Error::Kind> m_erro;
    QString m_textoErro;
};

bool Workstation::begin()
{
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "worker %d: cannot write %s\n", o.id, qPrintable(o.log));
        return false;
    }
    // Every connection of this process gets the suite's routines, as the host's do.
    suitedb::installRoutines();
    if (db::isPostgresServer(o.server)) {
        m_servidor = db::postgres::PgConnection::open(db::postgresConninfo(o.server), o.user);
        m_sessao = HostSession{"postgresql", m_servidor->nativeHandle()};
    } else {
        m_arquivo = suitedb::open(o.server);
        db::sqlite::session(m_arquivo.get()).user = o.user;
        m_sessao = HostSession{"sqlite", m_arquivo.get()};
    }
    {
        db::Database host(QStringLiteral("Host"));
        host.attach(m_sessao);
        leaveSessionParameters(host, o);
        host.detach();
    }
    library::load();
    DBSync(nullptr, &m_sessao, nullptr);
    // What the library's error route shows the user is what this workstation was told.
    ui::Application::instance().setExceptionHook([this](QObject *, const std::exception &e) {
        if (const auto *erro = dynamic_cast<const db::Error *>(&e)) {
            m_erro = erro->kind();
            m_textoErro = erro->message();
        } else {
            m_erro = db::Error::Kind::General;
            m_textoErro = ui::Application::messageOf(e);
        }
    });
    Ex_F_OrdemServico(nullptr, 0);
    m_form = F_OrdemServico.data();
    if (!m_form || !m_form->isVisible()) {
        std::fprintf(stderr, "worker %d: the workbench did not open: %s %s\n", o.id, qPrintable(m_textoErro),
                     qPrintable(m_mensagens.join(QLatin1Char(' '))));
        return false;
    }
    m_hoje = m_form->edtDataFim->date(); // today by the server's clock, as the workbench opened
    return true;
}

void Workstation::end()
{
    delete F_OrdemServico.data();
    LibExit();
    library::unload();
}

Record Workstation::start(const QString &kind)
{
    Record r;
    r.run = o.run;
    r.worker = o.id;
    r.seq = ++m_seq;
    r.kind = kind;
    r.at = QDateTime::currentMSecsSinceEpoch();
    return r;
}

void Workstation::finish(const Record &acao)
{
    Record r = acao;
    r.openElsewhere = m_avisosOrdemAberta > 0;
    m_avisosOrdemAberta = 0;
    m_log.write(QJsonDocument(toJson(r)).toJson(QJsonDocument::Compact) + '\n');
    m_log.flush();
}

void Workstation::limpa()
{
    m_mensagens.clear();
    m_erro.reset();
    m_textoErro.clear();
}

Outcome Workstation::told(bool completou, QString &mensagem) const
{
    if (m_erro) {
        mensagem = m_textoErro;
        return outcomeOf(*m_erro);
    }
    if (!completou) {
        mensagem = m_mensagens.join(QStringLiteral(" | "));
        return Outcome::Refused;
    }
    return Outcome::Stored;
}

QVector<Workstation::Linha> Workstation::linhas(std::optional<int> nivel) const
{
    QVector<Linha> achadas;
    const db::Query &q = *m_form->MainTable;
    if (!q.isActive()) return achadas;
    const int numero = q.fieldByName(kSequencial).index();
    const int pre = q.fieldByName(QStringLiteral("DATA_PRE_ENCERRAMENTO")).index();
    const int enc = q.fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).index();
    // What a clerk looks at: the rows on the first screens.
    for (int linha = 0; linha < std::min(q.rowCount(), 200); ++linha) {
        const Linha l{q.value(linha, numero).toLongLong(), !q.value(linha, enc).isNull()   ? int(Encerrada)
                                                           : !q.value(linha, pre).isNull() ? int(PreEncerrada)
                                                                                           : int(Aberta)};
        if (l.numero > 0 && (!nivel || l.nivel == *nivel)) achadas << l;
    }
    return achadas;
}

void Workstation::pausa()
{
    QEventLoop espera;
    QTimer::singleShot(
        std::uniform_int_distribution<int>(o.pauseMinMs, std::max(o.pauseMinMs, o.pauseMaxMs))(m_rng),
        &espera, &QEventLoop::quit);
    espera.exec();
}

// ---------------------------------------------------------------- the list

void Workstation::refresh(const QString &kind)
{
    Record r = start(kind);
    TF_OrdemServico &f = *m_form;
    // The filters as the clerk sets them; the equipment's name is looked up on leaving its field.
    f.chkPeriodo->setChecked(kind != QLatin1String("refresh_equipment"));
    f.edtDataIni->setDate(kind == QLatin1String("refresh_month") ? QDate(m_hoje.year(), m_hoje.month(), 1)
                                                                 : m_hoje);
    f.edtDataFim->setDate(m_hoje);
    f.edtPlaca->setValue(kind == QLatin1String("refresh_equipment") ? double(sorteia(o.equipment)) : 0.0);
    ui::runHandler(f.edtPlaca, [&f] { f.edtPlacaExit(); });
    limpa();
    QElapsedTimer relogio;
    relogio.start();
    f.B_Localiza->click();
    // Until the first screen of the list is painted.
    f.cxGridOrdemServicoDBTV->tableView()->viewport()->repaint();
    r.ms = msSince(relogio);
    r.outcome = m_erro ? outcomeOf(*m_erro) : Outcome::Done;
    r.message = m_textoErro;
    finish(r);
    m_filtro = kind;
}

// ---------------------------------------------------------------- open, change, save

void Workstation::edit()
{
    const QVector<Linha> abertas = linhas(Aberta);
    if (abertas.isEmpty()) return refresh(QStringLiteral("refresh_today"));
    const qint64 numero = sorteia(abertas).numero;
    db::Query &lista = *m_form->MainTable;
    if (!lista.locate(kSequencial, numero)) return refresh(m_filtro);
    TF_OrdemServicoDetalhe &editor = *m_form->F_OrdemServicoDetalhe();

    Record abre = start(QStringLiteral("open"));
    abre.order = numero;
    Record grava = start(QStringLiteral("save"));
    grava.order = numero;
    bool gravou = false;
    const bool servico = chance(0.5);
    // The version the save goes from: the reading as the list read it.
    const QVariant leituraLida = lista.fieldByName(kLeitura).value();
    QElapsedTimer relogio;

    ModalAction noEditor(kEditor, [&](QWidget *) {
        abre.ms = msSince(relogio);
        abre.outcome = m_erro ? outcomeOf(*m_erro) : Outcome::Done;
        abre.message = m_textoErro;
        db::Query &itens = *editor.Q_ServicosSolicitados;
        int linhaServico = -1;
        if (servico && editor.B_AlteraServico->isEnabled())
            for (int i = 0; i < itens.rowCount() && linhaServico < 0; ++i) {
                itens.setCurrentRow(i);
                if (itens.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("S"))
                    linhaServico = i;
            }
        if (linhaServico >= 0) {
            // A requested service's text, changed in its dialog and saved there.
            grava.variant = QStringLiteral("service");
            grava.item = itens.fieldByName(QStringLiteral("ID_ITEM_ORDEM_SERVICO")).asInteger();
            const db::Field &texto = itens.fieldByName(QStringLiteral("SERVICO"));
            grava.read =
                texto.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texto.asString());
            grava.wrote = textoServico(o.run, o.id, grava.seq);
            ModalAction noDialogo(kDialogo, [&](QWidget *dialogo) {
                gravou = true;
                editor.Q_ServicosSolicitados->fieldByName(QStringLiteral("SERVICO")).setValue(grava.wrote);
                limpa();
                QElapsedTimer salva;
                salva.start();
                gravaComoOFuncionario(
                    dialogo, chance(0.5),
                    [&editor] {
                        return editor.Q_ServicosSolicitados->fieldByName(QStringLiteral("SERVICO"))
                            .oldValue();
                    },
                    grava, [&](QString &mensagem) { return told(!dialogo->isVisible(), mensagem); });
                grava.ms = msSince(salva);
                fecha(dialogo);
            });
            limpa();
            editor.B_AlteraServico->click();
            noDialogo.check();
            if (!noDialogo.acted()) {
                // The order is saved before its services: that failed, and the dialog did not open.
                gravou = true;
                grava.outcome = told(false, grava.message);
            }
        } else {
            // The meter reading, and now and then the requester, changed in the header and saved.
            db::Query &ordem = *m_form->MainTable;
            grava.variant = QStringLiteral("header");
            grava.read = leituraLida.isNull() ? QVariant(QMetaType(QMetaType::Double)) : leituraLida;
            grava.wrote = leituraMarcada(o.run, o.id, grava.seq);
            ordem.fieldByName(kLeitura).setValue(grava.wrote);
            if (chance(0.3)) {
                ordem.fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(sorteia(o.people));
                ui::runHandler(editor.edtSolicitante, [&editor] { editor.edtSolicitanteExit(); });
            }
            gravou = true;
            limpa();
            QElapsedTimer salva;
            salva.start();
            gravaComoOFuncionario(
                &editor, chance(0.5), [&ordem] { return ordem.fieldByName(kLeitura).oldValue(); }, grava,
                [&](QString &mensagem) { return told(!editor.isVisible(), mensagem); });
            grava.ms = msSince(salva);
        }
        fecha(&editor);
    });
    limpa();
    relogio.start();
    m_form->B_Altera->click();
    noEditor.check();
    if (!noEditor.acted()) {
        abre.ms = msSince(relogio);
        abre.outcome = m_erro ? outcomeOf(*m_erro) : Outcome::Refused;
        abre.message = m_erro ? m_textoErro : m_mensagens.join(QStringLiteral(" | "));
    }
    finish(abre);
    if (gravou) finish(grava);
}

// ---------------------------------------------------------------- a new order with two services

void Workstation::create()
{
    Record r = start(QStringLiteral("create"));
    TF_OrdemServicoDetalhe &editor = *m_form->F_OrdemServicoDetalhe();
    db::Query &ordem = *m_form->MainTable;
    bool abriu = false;
    bool ordemGravada = false;
    ModalAction noEditor(kEditor, [&](QWidget *) {
        abriu = true;
        r.drawn = ordem.fieldByName(kSequencial).asInteger();
        r.order = r.drawn;
        // The header as the clerk fills it: each code field looked up as it is left.
        const auto preenche = [&](const char *campo, qint64 valor, QWidget *controle,
                                  void (TF_OrdemServicoDetalhe::*saida)()) {
            ordem.fieldByName(QLatin1String(campo)).setValue(valor);
            ui::runHandler(controle, [&editor, saida] { (editor.*saida)(); });
        };
        preenche("CODIGO_EQUIPAMENTO", sorteia(o.equipment), editor.edtEquipamento,
                 &TF_OrdemServicoDetalhe::edtEquipamentoExit);
        preenche("CODIGO_SOLICITANTE", sorteia(o.people), editor.edtSolicitante,
                 &TF_OrdemServicoDetalhe::edtSolicitanteExit);
        preenche("CODIGO_TIPO_MANUTENCAO", sorteia(o.types), editor.edtTipoManutencao,
                 &TF_OrdemServicoDetalhe::edtTipoManutencaoExit);
        preenche("CODIGO_FUNCIONARIO", sorteia(o.people), editor.edtResponsavelManutencao,
                 &TF_OrdemServicoDetalhe::edtResponsavelManutencaoExit);
        // The reading tells which creation stored the order.
        ordem.fieldByName(kLeitura).setValue(leituraMarcada(o.run, o.id, r.seq));
        for (int k = 1; k <= 2; ++k) {
            Outcome servico = Outcome::Error;
            QString mensagem;
            ModalAction noDialogo(kDialogo, [&](QWidget *janela) {
                auto *dialogo = static_cast<TF_OrdemServicoDetalheServicosSolicitados *>(janela);
                db::Query &itens = *editor.Q_ServicosSolicitados;
                itens.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("S"));
                dialogo->configuraTipoServicoSolicitado();
                itens.fieldByName(QStringLiteral("SERVICO")).setAsString(textoCriacao(o.run, o.id, r.seq, k));
                limpa();
                botao(dialogo, "B_Grava")->click();
                servico = told(!dialogo->isVisible(), mensagem);
                fecha(dialogo);
            });
            limpa();
            // Adding a service saves the order first.
            editor.B_AdicionaServico->click();
            noDialogo.check();
            if (!ordemGravada) {
                ordemGravada = ordem.state() != db::Query::State::Insert && !ordem.updatesPending();
                if (!ordemGravada) {
                    r.outcome = told(false, r.message);
                    break;
                }
                r.order = ordem.fieldByName(kSequencial).asInteger();
                r.outcome = r.order != r.drawn ? Outcome::Renumbered : Outcome::Stored;
            }
            if (!noDialogo.acted()) servico = told(false, mensagem);
            r.services << servico;
            if (!mensagem.isEmpty())
                r.message += (r.message.isEmpty() ? QString() : QStringLiteral(" | ")) + mensagem;
        }
        // Everything is stored: the editor is left with "&Sair".
        fecha(&editor);
    });
    limpa();
    QElapsedTimer relogio;
    relogio.start();
    m_form->B_Novo->click();
    noEditor.check();
    r.ms = msSince(relogio);
    if (!abriu) r.outcome = told(false, r.message);
    finish(r);
}

// ---------------------------------------------------------------- pre-closing and closing

void Workstation::closing(const QString &kind)
{
    const bool pre = kind == QLatin1String("preclose");
    const bool desfazPre = kind == QLatin1String("undo_preclose");
    const bool encerra = kind == QLatin1String("close");
    const int nivel = pre ? Aberta : desfazPre || encerra ? PreEncerrada : Encerrada;
    const QVector<Linha> candidatas = linhas(nivel);
    if (candidatas.isEmpty()) return refresh(m_filtro);
    const qint64 numero = sorteia(candidatas).numero;
    if (!m_form->MainTable->locate(kSequencial, numero)) return refresh(m_filtro);

    Record r = start(kind);
    r.order = numero;
    r.readLevel = nivel;
    // The focused order as the list read it, as the workbench's buttons hand it to the rules.
    const RegrasOrdemServico::OrdemServico lida =
        RegrasOrdemServico::OrdemServico::daLinha(*m_form->MainTable);
    QElapsedTimer relogio;
    relogio.start();
    try {
        const bool pode = pre || desfazPre ? RegrasOrdemServico::usuarioPodePreEncerrar(lida.empresa)
                                           : RegrasOrdemServico::usuarioPodeEncerrar(lida.empresa);
        QString recusa;
        if (!pode)
            recusa = RegrasOrdemServico::mensagemSemPermissao(
                pre || desfazPre ? QStringLiteral("Pré Encerramento") : QStringLiteral("Encerramento"));
        else if (pre)
            recusa = RegrasOrdemServico::preEncerrar(lida);
        else if (desfazPre)
            recusa = RegrasOrdemServico::desfazerPreEncerramento(lida);
        else if (encerra) {
            // Closed within the hour after the pre-closing, with remarks that say who closed it.
            const QString observacao = textoEncerramento(o.run, o.id, r.seq);
            r.wrote = observacao;
            recusa = RegrasOrdemServico::encerrar(
                lida, lida.datas.preEncerramento.addSecs(std::uniform_int_distribution<int>(0, 3600)(m_rng)),
                observacao);
        } else
            recusa = RegrasOrdemServico::reabrir(lida);
        r.outcome = recusa.isEmpty() ? Outcome::Stored : Outcome::Refused;
        r.message = recusa;
    } catch (const db::Error &e) {
        r.outcome = outcomeOf(e.kind());
        r.message = e.message();
    }
    r.ms = msSince(relogio);
    finish(r);
    // As the workbench does after an operation: the list read again, the focus back on the order. A
    // refused reopening stops after its message.
    if (kind == QLatin1String("reopen") && r.outcome == Outcome::Refused) return;
    refresh(m_filtro);
    if (m_form->MainTable->isActive()) m_form->MainTable->locate(kSequencial, numero);
}

// ---------------------------------------------------------------- print

void Workstation::print()
{
    QVector<Linha> listadas = linhas(std::nullopt);
    if (listadas.isEmpty()) return refresh(m_filtro);
    // Five orders marked in the list, as clicks on their check boxes mark them.
    std::shuffle(listadas.begin(), listadas.end(), m_rng);
    listadas.resize(std::min<qsizetype>(listadas.size(), 5));
    for (const Linha &l : std::as_const(listadas))
        if (m_form->MainTable->locate(kSequencial, l.numero) && !m_form->marcas()->contains(l.numero))
            m_form->marcas()->toggle(l.numero);
    Record r = start(QStringLiteral("print"));
    const QVector<qint64> ordens = m_form->ordensMarcadas();
    r.order = ordens.isEmpty() ? 0 : ordens.first();
    QElapsedTimer relogio;
    relogio.start();
    try {
        const int paginas = imprimeOrdensServicoPdf(ordens, o.pdf);
        r.outcome = Outcome::Done;
        r.message = QStringLiteral("%1 orders, %2 pages").arg(ordens.size()).arg(paginas);
    } catch (const report::Error &e) {
        r.outcome = Outcome::Refused;
        r.message = e.message();
    } catch (const db::Error &e) {
        r.outcome = outcomeOf(e.kind());
        r.message = e.message();
    }
    r.ms = msSince(relogio);
    finish(r);
    m_form->marcas()->clear();
}

// ---------------------------------------------------------------- the mix

void Workstation::work()
{
    struct Acao
    {
        const char *nome;
        int peso;
        std::function<void()> faz;
    };
    // The mix: how often a clerk does each thing, out of 100.
    QVector<Acao> acoes = {
        {"refresh_today", 20, [this] { refresh(QStringLiteral("refresh_today")); }},
        {"refresh_month", 6, [this] { refresh(QStringLiteral("refresh_month")); }},
        {"refresh_equipment", 6, [this] { refresh(QStringLiteral("refresh_equipment")); }},
        {"edit", 26, [this] { edit(); }},
        {"create", 12, [this] { create(); }},
        {"preclose", 9, [this] { closing(QStringLiteral("preclose")); }},
        {"undo_preclose", 4, [this] { closing(QStringLiteral("undo_preclose")); }},
        {"close", 8, [this] { closing(QStringLiteral("close")); }},
        {"reopen", 4, [this] { closing(QStringLiteral("reopen")); }},
        {"print", 5, [this] { print(); }},
    };
    acoes.removeIf([this](const Acao &a) { return o.skip.contains(QLatin1String(a.nome)); });
    int total = 0;
    for (const Acao &a : acoes)
        total += a.peso;
    if (total == 0) return;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < qint64(o.seconds) * 1000) {
        int sorteio = std::uniform_int_distribution<int>(0, total - 1)(m_rng);
        for (const Acao &a : acoes) {
            if (sorteio >= a.peso) {
                sorteio -= a.peso;
                continue;
            }
            try {
                a.faz();
            } catch (const std::exception &e) {
                // A fault of this program, not of the workbench: recorded, so that the run fails.
                Record r = start(QStringLiteral("bench"));
                r.outcome = Outcome::Error;
                r.message = QStringLiteral("bench_workstations: ") + QString::fromLocal8Bit(e.what());
                finish(r);
            }
            break;
        }
        pausa();
    }
}

} // namespace

int runWorker(const WorkerOptions &options)
{
    Workstation estacao(options);
    try {
        if (!estacao.begin()) return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "worker %d: %s\n", options.id, e.what());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string linha;
    if (!std::getline(std::cin, linha) || linha != "go") return 1;
    estacao.work();
    estacao.end();
    return 0;
}

} // namespace workstations
