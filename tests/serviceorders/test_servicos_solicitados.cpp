// The requested services of an order through the editor and its dialog, as the user works them:
// what an item must hold to be kept, the plan search of an item being changed, F3 in the reading
// field, and the renumbering that follows the delete question. Every write is read back.
#include "EditorFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kPesquisa = QStringLiteral("TF_PesquisaGlobal5");

// Answers the delete question with `resposta`; every other box with OK.
int responde(const ui::RecordedMessage &m, int resposta)
{
    return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : resposta;
}

} // namespace

class ServicosSolicitadosTest : public QObject, EditorFixture
{
    Q_OBJECT

    // The codes the plan search lists when F3 is pressed in `campo`; the search is left without a
    // choice. False when no search opened.
    bool listaDaPesquisa(QWidget *campo, QStringList *codigos)
    {
        bool abriu = false;
        QPointer<QTimer> espera = whenModal(kPesquisa, [&](QWidget *pesquisa) {
            abriu = true;
            auto *grade = pesquisa->findChild<ui::DataGrid *>(QStringLiteral("DBGrid1"));
            for (int i = 0; grade && i < grade->query()->rowCount(); ++i)
                *codigos << grade->query()->value(i, 0).toString();
            pesquisa->close();
        });
        QTest::keyClick(campo, Qt::Key_F3);
        delete espera.data();
        return abriu;
    }

    QString servicoGravado(int ordem)
    {
        const db::ResultSet r = fixture.sql(
            QStringLiteral(
                "SELECT tipo, codigo_preventiva, servico, km_atual FROM kelvo_fro.item_ordem_servico "
                "WHERE sequencial_ordem_servico = :1"),
            {ordem});
        QStringList linhas;
        for (const auto &row : r.rows) {
            QStringList celulas;
            for (const QVariant &v : row)
                celulas << v.toString();
            linhas << celulas.join(QLatin1Char('|'));
        }
        return linhas.join(QLatin1Char('\n'));
    }

private slots:
    void init() { QVERIFY(abreTela()); }
    void cleanup() { fechaTela(); }

    // A free-text item needs its text; a reading must not be negative (one beyond the column is
    // refused as it is typed: test_limites). A refused item stays in the dialog with the focus on what
    // to correct, and nothing is written.
    void whatAnItemMustHold_data()
    {
        QTest::addColumn<bool>("textoLivre");  // else plan 902, which asks for a reading
        QTest::addColumn<QString>("digitado"); // the service text or the reading
        QTest::addColumn<QString>("mensagem"); // none: saved
        QTest::addColumn<QString>("gravado");
        const QString semTexto =
            QStringLiteral("ATENÇÃO! É necessário informar o Serviço Solicitado. Por favor verifique.");
        const QString faixa = QStringLiteral(
            "ATENÇÃO! O Km/Horímetro Atual deve estar entre 0 e 99.999.999.999,9. Por favor verifique.");
        QTest::newRow("free text, none typed") << true << QString() << semTexto << QString();
        QTest::newRow("free text, blanks and line breaks") << true << "  \n \n" << semTexto << QString();
        QTest::newRow("free text") << true << "Trocar lampada" << QString() << "S||Trocar lampada|";
        QTest::newRow("negative reading") << false << "-5" << faixa << QString();
        QTest::newRow("largest reading") << false << "99999999999" << QString() << "P|902||99999999999";
    }

    void whatAnItemMustHold()
    {
        QFETCH(bool, textoLivre);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, gravado);
        ui::MessageResponder responder;
        bool aberto = false;
        QWidget *foco = nullptr;
        QWidget *campo = nullptr;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                if (textoLivre) {
                    clicaOpcao(d->rgTipoServicoSolicitado->button(1));
                    campo = d->edtServicoSolicitado;
                    d->edtServicoSolicitado->setFocus();
                    const QStringList linhas = digitado.split(QLatin1Char('\n'));
                    for (int i = 0; i < linhas.size(); ++i) {
                        if (i > 0) QTest::keyClick(d->edtServicoSolicitado, Qt::Key_Return);
                        QTest::keyClicks(d->edtServicoSolicitado, linhas[i]);
                    }
                } else {
                    digita(d->edtPlanoManutencao, QStringLiteral("902"));
                    campo = d->edtKmHorimetroAtual;
                    digita(d->edtKmHorimetroAtual, digitado);
                }
                responder.clear();
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("B_Grava")), Qt::LeftButton);
                aberto = d->isVisible();
                foco = QApplication::focusWidget();
            });
        });
        QCOMPARE(responder.texts().mid(0, 1), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(aberto, !mensagem.isEmpty());
        if (!mensagem.isEmpty()) QCOMPARE(foco, campo);
        QCOMPARE(servicoGravado(1), gravado);
    }

    // Changing an item, the plan search offers the item's own plan again, never another item's.
    void planSearchOfAChangedItemListsItsOwnPlan()
    {
        fixture.item(11, 1, 1, QStringLiteral("P"), 901);
        fixture.item(12, 1, 2, QStringLiteral("P"), 902, QString(), 1200);
        ui::MessageResponder responder;
        QStringList listados;
        bool abriu = false;
        abre(1, [&] {
            clicaLinha(editor->cxGridServicosSolicitadosDBTV, 0);
            dialogo(editor->B_AlteraServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                QCOMPARE(d->edtPlanoManutencao->text(), QStringLiteral("901"));
                d->edtPlanoManutencao->setFocus();
                abriu = listaDaPesquisa(d->edtPlanoManutencao, &listados);
            });
        });
        QVERIFY(abriu);
        QVERIFY2(listados.contains(QStringLiteral("901")), qPrintable(listados.join(QLatin1Char(' '))));
        QVERIFY(!listados.contains(QStringLiteral("902")));
        QCOMPARE(responder.texts().filter(QStringLiteral("ATENÇÃO")), QStringList());
        QCOMPARE(fixture.items(1), (QStringList{"11:1", "12:2"}));
    }

    // F3 in the reading field opens the plan search as in the plan field; a free-text item has no
    // plan to search.
    void f3InTheReadingField_data()
    {
        QTest::addColumn<bool>("plano");
        QTest::newRow("plan that asks for a reading") << true;
        QTest::newRow("free-text item") << false;
    }

    void f3InTheReadingField()
    {
        QFETCH(bool, plano);
        ui::MessageResponder responder;
        QStringList listados;
        bool abriu = false;
        abre(1, [&] {
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                if (plano) {
                    digita(d->edtPlanoManutencao, QStringLiteral("902"));
                    QVERIFY(d->edtKmHorimetroAtual->hasFocus());
                } else {
                    clicaOpcao(d->rgTipoServicoSolicitado->button(1));
                }
                abriu = listaDaPesquisa(d->edtKmHorimetroAtual, &listados);
                QCOMPARE(d->edtPlanoManutencao->text(), plano ? QStringLiteral("902") : QString());
            });
        });
        QCOMPARE(abriu, plano);
        if (plano) QVERIFY(listados.contains(QStringLiteral("901")));
    }

    // The renumbering runs after the delete question whatever the answer, and stops at a row that
    // cannot be posted: the rows before it keep their new numbers, the rest their old ones.
    void renumberingAfterTheDeleteQuestion_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("linhaRecusada"); // item 13 a plan asking for a reading, without one
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QStringList>("depois");
        const QString pergunta = QStringLiteral("Deseja excluir registro?");
        QTest::newRow("answered Não: nothing deleted, the numbers close up")
            << int(ui::mrNo) << false << QStringList{pergunta} << QStringList{"11:1", "12:2", "13:3", "14:4"};
        QTest::newRow("answered Sim: deleted, the numbers close up")
            << int(ui::mrYes) << false << QStringList{pergunta} << QStringList{"11:1", "13:2", "14:3"};
        QTest::newRow("a row that cannot be posted stops it")
            << int(ui::mrYes) << true
            << QStringList{pergunta,
                           "ATENÇÃO! É obrigatório informar o Km/Horímetro Atual . Por favor verifique."}
            << QStringList{"11:1", "13:5", "14:9"};
    }

    void renumberingAfterTheDeleteQuestion()
    {
        QFETCH(int, resposta);
        QFETCH(bool, linhaRecusada);
        QFETCH(QStringList, mensagens);
        QFETCH(QStringList, depois);
        fixture.item(11, 1, 1, QStringLiteral("S"), QVariant(), QStringLiteral("lavar"));
        fixture.item(12, 1, 3, QStringLiteral("S"), QVariant(), QStringLiteral("lubrificar"));
        if (linhaRecusada)
            fixture.item(13, 1, 5, QStringLiteral("P"), 902);
        else
            fixture.item(13, 1, 5, QStringLiteral("S"), QVariant(), QStringLiteral("calibrar"));
        fixture.item(14, 1, 9, QStringLiteral("S"), QVariant(), QStringLiteral("alinhar"));
        ui::MessageResponder responder(
            [resposta](const ui::RecordedMessage &m) { return responde(m, resposta); });
        db::Query::State estado = db::Query::State::Inactive;
        abre(1, [&] {
            clicaLinha(editor->cxGridServicosSolicitadosDBTV, 1);
            QTest::mouseClick(editor->B_ExcluiServico, Qt::LeftButton);
            estado = editor->Q_ServicosSolicitados->state();
        });
        QCOMPARE(responder.texts().mid(0, mensagens.size()), mensagens);
        QCOMPARE(fixture.items(1), depois);
        QCOMPARE(estado, db::Query::State::Browse);
    }
};

QTEST_MAIN(ServicosSolicitadosTest)
#include "test_servicos_solicitados.moc"
