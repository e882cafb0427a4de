// What the user types reaches the database whole or is refused in Portuguese with the typing kept,
// never cut, the same on the embedded engine and on a PostgreSQL server of the test's own; a write the
// engine refuses anyway (a limit, a constraint, a full disk) reads as one Portuguese sentence.
#include "EditorFixture.h"
#include "full_disk.h"
#include "pg_suite.h"

#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/postgres/PgConnection.h"
#include "routines/U_Rotinas.h"
#include "serviceorders/U_OrdemServicoEncerramento.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 halves

QString tooLong(const QString &campo, int limite, int tamanho)
{
    return QStringLiteral(
               "O campo \"%1\" aceita no máximo %2 caracteres e o texto digitado ou colado tem %3: "
               "nada foi alterado.")
        .arg(campo)
        .arg(limite)
        .arg(tamanho);
}

QString nul(const QString &campo)
{
    return QStringLiteral("O campo \"%1\" não aceita o caractere nulo (NUL) e nada foi alterado.").arg(campo);
}

// Pastes `texto` where the cursor of `campo` stands, as Ctrl+V does.
void cola(QWidget *campo, const QString &texto)
{
    QGuiApplication::clipboard()->setText(texto);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
}

// What the user does in a field: pastes, then types keys (a "\n" is the Enter key), then pastes.
struct Entrada
{
    QString antes;  // pasted first
    QString teclas; // then typed
    QString depois; // then pasted
};

void entra(QWidget *campo, const Entrada &e)
{
    campo->setFocus();
    if (!e.antes.isEmpty()) cola(campo, e.antes);
    for (const QChar c : e.teclas) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(campo, Qt::Key_Return);
        else
            QTest::keyClicks(campo, QString(c));
    }
    if (!e.depois.isEmpty()) cola(campo, e.depois);
}

} // namespace

Q_DECLARE_METATYPE(Entrada)

// Opens the workbench on the file or the server; without PostgreSQL here the server's rows skip.
#define ABRE_EM(servidor)                                                                                    \
    do {                                                                                                     \
        if (!abreEm(servidor)) {                                                                             \
            if (!pular.isEmpty()) QSKIP(qPrintable(pular));                                                  \
            QFAIL("the workbench did not open");                                                             \
        }                                                                                                    \
    } while (false)

class LimitesTest : public QObject, EditorFixture
{
    Q_OBJECT
    std::unique_ptr<testsupport::PgSuite> suite;
    std::unique_ptr<db::postgres::PgConnection> connection;
    HostSession session{};
    QString pular; // why the server tests are skipped: no PostgreSQL here

    // The workbench on the file or on the server, with the editor's known data.
    bool abreEm(bool servidor)
    {
        if (!servidor) return abreTela();
        if (!suite) suite = std::make_unique<testsupport::PgSuite>(0, QStringLiteral("Outra_Estacao"));
        if (!suite->available()) {
            if (!test::PgTestServer::installed()) pular = suite->reason();
            qWarning("%s", qPrintable(suite->reason()));
            return false;
        }
        db::Database &outra = suite->database();
        for (const char *table : {"kelvo_fro.item_bis", "kelvo_fro.bis", "kelvo_fro.item_ordem_servico",
                                  "kelvo_fro.ordem_servico"})
            outra.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        outra.execute(QStringLiteral("DELETE FROM kelvo_fro.portaria WHERE id_portaria = 9001"));
        outra.execute(QStringLiteral("DELETE FROM kelvo_fro.preventiva_tipo WHERE codigo_preventiva > 900"));
        connection = db::postgres::PgConnection::open(suite->conninfo(), QStringLiteral("DEMO"));
        session = HostSession{"postgresql", connection->nativeHandle()};
        fixture.openOn(session, outra);
        fixture.plans();
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_fro.equipamento SET odometro_horimetro = 'O', ultimo_odometro_horimetro = 30000 "
            "WHERE codigo_equipamento IN (101, 102)"));
        form = fixture.show();
        if (!form || !QTest::qWaitForWindowActive(form)) return false;
        editor = form->F_OrdemServicoDetalhe();
        return true;
    }

    static void engines() { QTest::addColumn<bool>("servidor"); }

    QString servicoGravado(int ordem)
    {
        return fixture
            .value(QStringLiteral("SELECT servico FROM kelvo_fro.item_ordem_servico WHERE "
                                  "sequencial_ordem_servico = :1"),
                   {ordem})
            .toString();
    }

private slots:
    void cleanup()
    {
        if (fixture.data) fechaTela();
        connection.reset();
    }
    void cleanupTestCase() { suite.reset(); }

    // The requested service's free text (512 characters, line breaks allowed) in its dialog: what the
    // column holds is stored whole; a key or a paste beyond it is undone with the message, and what
    // was there before stays and is what "Grava" stores.
    void requestedServiceText_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::addColumn<Entrada>("entrada");
        QTest::addColumn<QString>("recusa"); // the error window's text; none: nothing refused
        QTest::addColumn<QString>("gravado");
        const QString campo = QStringLiteral("Serviço Solicitado");
        const QString x512(512, QLatin1Char('X'));
        const QString x511(511, QLatin1Char('X'));
        for (const bool servidor : {false, true}) {
            const char *motor = servidor ? "server: " : "file: ";
            auto linha = [&](const char *nome) -> QTestData & {
                return QTest::newRow(qPrintable(motor + QString::fromLatin1(nome))) << servidor;
            };
            linha("at the limit, pasted") << Entrada{x512, {}, {}} << QString() << x512;
            linha("one key over") << Entrada{x512, QStringLiteral("Y"), {}} << tooLong(campo, 512, 513)
                                  << x512;
            linha("a paste over") << Entrada{{}, QStringLiteral("Trocar"), QString(600, QLatin1Char('Z'))}
                                  << tooLong(campo, 512, 606) << QStringLiteral("Trocar");
            linha("4-byte character as the last one")
                << Entrada{x511 + kEmoji, {}, {}} << QString() << x511 + kEmoji;
            linha("4-byte character across the limit")
                << Entrada{x512, {}, kEmoji} << tooLong(campo, 512, 513) << x512;
            linha("emoji after an X, beyond 255 halves")
                << Entrada{QStringLiteral("X") + kEmoji.repeated(300), {}, {}} << QString()
                << QStringLiteral("X") + kEmoji.repeated(300);
            linha("a NUL pasted") << Entrada{{},
                                             QStringLiteral("ab"),
                                             QStringLiteral("c") + QChar(0) + QStringLiteral("d")}
                                  << nul(campo) << QStringLiteral("ab");
            linha("a line break") << Entrada{{}, QStringLiteral("Trocar\noleo"), {}} << QString()
                                  << QStringLiteral("Trocar\noleo");
        }
    }

    void requestedServiceText()
    {
        QFETCH(bool, servidor);
        QFETCH(Entrada, entrada);
        QFETCH(QString, recusa);
        QFETCH(QString, gravado);
        ABRE_EM(servidor);
        ui::MessageResponder responder;
        ErrorWindows erros;
        QString mantido;
        bool fechou = false;
        abre(1, [&] {
            dialogo(editor->findChild<QToolButton *>(QStringLiteral("B_AdicionaServico")),
                    [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                        clicaOpcao(d->findChild<ui::DBRadioGroup *>(QStringLiteral("rgTipoServicoSolicitado"))
                                       ->button(1));
                        auto *texto = d->findChild<QPlainTextEdit *>(QStringLiteral("edtServicoSolicitado"));
                        entra(texto, entrada);
                        mantido = texto->toPlainText();
                        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Grava")),
                                          Qt::LeftButton);
                        fechou = !d->isVisible();
                    });
        });
        QCOMPARE(erros.texts, recusa.isEmpty() ? QStringList() : QStringList{recusa});
        QCOMPARE(erros.scrolled, QStringList()); // the sentence fits the error window's box
        QCOMPARE(mantido, gravado);
        QVERIFY(fechou);
        QCOMPARE(servicoGravado(1), gravado);
    }

    // The reading of an external order, NUMBER(12,1): a digit beyond eleven whole ones or a second
    // decimal is refused as it is typed, and what was typed before stays.
    void odometerReading_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<int>("recusas");
        QTest::addColumn<QString>("mantido");
        for (const bool servidor : {false, true}) {
            const QString motor = QLatin1String(servidor ? "server: " : "file: ");
            QTest::newRow(qPrintable(motor + "largest"))
                << servidor << "99999999999,9" << 0 << "99999999999,9";
            QTest::newRow(qPrintable(motor + "twenty digits"))
                << servidor << "99999999999999999999" << 9 << "99999999999";
            QTest::newRow(qPrintable(motor + "two decimals")) << servidor << "1,25" << 1 << "1,2";
        }
    }

    void odometerReading()
    {
        QFETCH(bool, servidor);
        QFETCH(QString, teclas);
        QFETCH(int, recusas);
        QFETCH(QString, mantido);
        ABRE_EM(servidor);
        // Typed with the session's decimal separator.
        const QChar separador = db::FormatSettings::global().decimal();
        teclas.replace(QLatin1Char(','), separador);
        mantido.replace(QLatin1Char(','), separador);
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET tipo_servico = 'E' WHERE "
                                   "sequencial_ordem_servico = 1"));
        form->findChild<QToolButton *>(QStringLiteral("B_Localiza"))->click();
        ui::MessageResponder responder;
        ErrorWindows erros;
        QString digitado;
        QStringList recusadas;
        abre(1, [&] {
            auto *leitura = editor->findChild<QLineEdit *>(QStringLiteral("edtUltimoOdometroHorimetro"));
            QVERIFY(leitura->isEnabled());
            leitura->setFocus();
            QTest::keyClick(leitura, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(leitura, Qt::Key_Delete);
            QTest::keyClicks(leitura, teclas);
            digitado = leitura->text();
            recusadas = erros.texts;
            // What the meter checks say of the reading on leaving is not looked at here.
            ui::DataEditor::of(leitura)->setExitHandler(nullptr);
        });
        const QString mensagem = QStringLiteral(
            "O campo \"Odômetro\" aceita números de até 11 dígitos antes da vírgula e 1 depois, e "
            "nada foi alterado.");
        QCOMPARE(recusadas, QStringList(recusas, mensagem));
        QCOMPARE(digitado, mantido);
    }

    // The closing remark (4,000 characters) is kept to its column while typed; a write the database
    // refuses anyway leaves the dialog open with the remark, says why in one sentence, and stores
    // nothing.
    void closingRemark_data()
    {
        engines();
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    void closingRemark()
    {
        QFETCH(bool, servidor);
        testsupport::FullDisk disco; // before the file opens: every connection writes through it
        ABRE_EM(servidor);
        const QString antes = fixture.orderRow(3);
        const QDateTime preEncerramento =
            fixture
                .value(QStringLiteral("SELECT data_pre_encerramento FROM kelvo_fro.ordem_servico WHERE "
                                      "sequencial_ordem_servico = 3"))
                .toDateTime();
        QVERIFY(preEncerramento.isValid());
        const QString x4000(4000, QLatin1Char('X'));
        ErrorWindows erros;
        ui::MessageResponder responder;
        QStringList recusas;
        QString mantido;
        bool ficouAberto = false;
        whenModal(QStringLiteral("F_OrdemServicoEncerramento"), [&](QWidget *dialogo) {
            auto *obs = dialogo->findChild<QPlainTextEdit *>(QStringLiteral("edtObservacao"));
            entra(obs, Entrada{x4000, QStringLiteral("Y"), {}});
            recusas = erros.texts;
            erros.texts.clear();
            auto *data = dialogo->findChild<QLineEdit *>(QStringLiteral("edtDataEncerramento"));
            data->setFocus();
            data->setCursorPosition(0);
            QTest::keyClicks(data, preEncerramento.addSecs(60).toString(QStringLiteral("ddMMyyyyHHmmss")));
            // The write fails: the disk is full, or the server's rule refuses it.
            if (servidor)
                fixture.sql(
                    QStringLiteral("ALTER TABLE kelvo_fro.ordem_servico ADD CONSTRAINT ck_teste_limites "
                                   "CHECK (length(observacao_encerramento) < 10)"));
            else
                disco.setFull(true);
            dialogo->findChild<QToolButton *>(QStringLiteral("B_Encerrar"))->click();
            disco.setFull(false);
            if (servidor)
                fixture.sql(
                    QStringLiteral("ALTER TABLE kelvo_fro.ordem_servico DROP CONSTRAINT ck_teste_limites"));
            ficouAberto = dialogo->isVisible();
            mantido = obs->toPlainText();
            // Written once the database takes it again.
            dialogo->findChild<QToolButton *>(QStringLiteral("B_Encerrar"))->click();
            if (dialogo->isVisible()) dialogo->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
        });
        QVERIFY(focusOrder(form, 3));
        form->findChild<QToolButton *>(QStringLiteral("B_Encerramento"))->click();
        QCOMPARE(recusas, QStringList{tooLong(QStringLiteral("Observações"), 4000, 4001)});
        QCOMPARE(erros.texts.mid(0, 1),
                 QStringList{
                     servidor ? QStringLiteral("Nada foi gravado: um valor não atende a uma regra do banco "
                                               "de dados.")
                              : QStringLiteral("Nada foi gravado: não há espaço livre no disco do banco "
                                               "de dados.")});
        QVERIFY(ficouAberto);
        QCOMPARE(mantido, x4000);
        QVERIFY(antes != fixture.orderRow(3));
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT observacao_encerramento FROM kelvo_fro.ordem_servico "
                                           "WHERE sequencial_ordem_servico = 3"))
                     .toString(),
                 x4000);
    }

    // Each refusal of the engines, provoked for real, reads as the same sentence on both; the
    // engine's own words are not in it.
    void engineRefusals_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("mensagem");
        struct Caso
        {
            const char *nome;
            const char *comando;
            const char *mensagem;
        };
        const Caso casos[] = {
            {"value too long",
             "UPDATE kelvo_fro.item_ordem_servico SET servico = RPAD('X', 513, 'X') WHERE "
             "id_item_ordem_servico = 11",
             "Nada foi gravado: um texto passa de 512 caracteres, o máximo que o seu campo comporta."},
            {"numeric overflow",
             "UPDATE kelvo_fro.ordem_servico SET ultimo_odometro_horimetro = 123456789012 WHERE "
             "sequencial_ordem_servico = 1",
             "Nada foi gravado: um número tem mais dígitos do que o seu campo comporta."},
            {"not null", "INSERT INTO kelvo_fro.ordem_servico (sequencial_ordem_servico) VALUES (77)",
             "Nada foi gravado: um campo obrigatório (KELVO_FRO.ORDEM_SERVICO.CODIGO_EMPRESA) ficou sem "
             "valor."},
            {"unique",
             "INSERT INTO kelvo_fro.ordem_servico (sequencial_ordem_servico, codigo_empresa) VALUES (1, 1)",
             "Nada foi gravado: já existe um registro com o mesmo valor "
             "(KELVO_FRO.ORDEM_SERVICO.SEQUENCIAL_ORDEM_SERVICO)."},
            {"foreign key",
             "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, sequencial_ordem_servico, "
             "numero_item, tipo, servico) VALUES (78, 999, 1, 'S', 'x')",
             "Nada foi gravado: um código informado não existe no seu cadastro, ou o registro ainda é usado "
             "por outro."},
            {"check", "UPDATE kelvo_fro.item_ordem_servico SET tipo = 'X' WHERE id_item_ordem_servico = 11",
             "Nada foi gravado: um valor não atende a uma regra do banco de dados."},
        };
        for (const bool servidor : {false, true})
            for (const Caso &c : casos)
                QTest::newRow(
                    qPrintable(QLatin1String(servidor ? "server: " : "file: ") + QLatin1String(c.nome)))
                    << servidor << QString::fromUtf8(c.comando) << QString::fromUtf8(c.mensagem);
    }

    void engineRefusals()
    {
        QFETCH(bool, servidor);
        QFETCH(QString, comando);
        QFETCH(QString, mensagem);
        ABRE_EM(servidor);
        fixture.item(11, 1, 1, QStringLiteral("S"), QVariant(), QStringLiteral("Trocar"));
        const QString antes = fixture.allOrders();
        QString lida;
        try {
            db::Database::byName(QStringLiteral("Data_Base")).execute(comando);
        } catch (const db::Error &e) {
            lida = e.message();
        }
        QCOMPARE(lida, mensagem);
        QCOMPARE(fixture.allOrders(), antes);
        QCOMPARE(servicoGravado(1), QStringLiteral("Trocar"));
    }

    // A server in read-only mode refuses the write in the same words as any other refusal.
    void readOnlyServer()
    {
        ABRE_EM(true);
        db::Database &biblioteca = db::Database::byName(QStringLiteral("Data_Base"));
        biblioteca.execute(QStringLiteral("SET default_transaction_read_only = on"));
        QString lida;
        try {
            biblioteca.execute(
                QStringLiteral("DELETE FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 1"));
        } catch (const db::Error &e) {
            lida = e.message();
        }
        biblioteca.execute(QStringLiteral("SET default_transaction_read_only = off"));
        QCOMPARE(lida, QStringLiteral("Nada foi gravado: o banco de dados está somente para leitura."));
    }

    // A sequence whose number cannot be drawn for a full disk says so, not that it does not exist;
    // one that does not exist still says that.
    void sequenceOnAFullDisk()
    {
        testsupport::FullDisk disco;
        ABRE_EM(false);
        auto falha = [](const QString &sequencia) {
            try {
                ProximaSequence(sequencia);
            } catch (const db::Error &e) {
                return e.message();
            }
            return QString();
        };
        disco.setFull(true);
        const QString cheio = falha(QStringLiteral("KELVO_FRO.SQ_ITEM_ORDEM_SERVICO"));
        const QString ausente = falha(QStringLiteral("KELVO_FRO.SQ_NAO_EXISTE"));
        disco.setFull(false);
        QCOMPARE(cheio,
                 QStringLiteral("O número da sequência KELVO_FRO.SQ_ITEM_ORDEM_SERVICO não pôde ser gerado. "
                                "Nada foi gravado: não há espaço livre no disco do banco de dados."));
        QCOMPARE(ausente, QStringLiteral("Sequence KELVO_FRO.SQ_NAO_EXISTE não existe!"));
    }

    // On the server, a sequence that reached its last number says so.
    void sequenceAtItsLastNumber()
    {
        ABRE_EM(true);
        fixture.sql(
            QStringLiteral("CREATE SEQUENCE kelvo_fro.sq_teste_limites MINVALUE 0 MAXVALUE 1 START WITH 1"));
        const auto cleanup =
            qScopeGuard([this] { fixture.sql(QStringLiteral("DROP SEQUENCE kelvo_fro.sq_teste_limites")); });
        QCOMPARE(ProximaSequence(QStringLiteral("KELVO_FRO.SQ_TESTE_LIMITES")), 1.0);
        QString lida;
        try {
            ProximaSequence(QStringLiteral("KELVO_FRO.SQ_TESTE_LIMITES"));
        } catch (const db::Error &e) {
            lida = e.message();
        }
        QCOMPARE(lida, QStringLiteral(
                           "O número da sequência KELVO_FRO.SQ_TESTE_LIMITES não pôde ser gerado. Nada foi "
                           "gravado: a sequência de números chegou ao seu valor máximo."));
    }
};

QTEST_MAIN(LimitesTest)
#include "test_limites.moc"
