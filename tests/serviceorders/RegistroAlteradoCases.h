#pragma once

// A save refused because another workstation stored the order (or one of its requested services)
// after this one read it, through the real editor, on whichever engine the test opened: what the
// refusal dialog shows, its three answers, a third change between "Manter" and "&Grava", a deletion
// meanwhile. The other workstation works on a connection of its own.
#include "EditorFixture.h"

#include "framework/C_DetailGrid5.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

// What the refusal dialog showed, each time it opened.
struct DialogoVisto
{
    QString mensagem;
    QString estacao;
    QStringList linhas; // "caption|read|stored|typed|" and "*" for a field changed on both sides
    QStringList botoes; // the captions of the buttons on view
    int vezes = 0;
};

// While alive, answers every refusal dialog with the button `botao` (its object name, or "Esc"), as
// a user would once it is on view and active, and records what it showed.
class RespondeRegistroAlterado
{
public:
    RespondeRegistroAlterado(const QString &botao, DialogoVisto *visto)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [botao, visto] {
            QWidget *janela = QApplication::activeModalWidget();
            if (!janela || !janela->isVisible() ||
                janela->objectName() != QLatin1String("F_RegistroAlterado"))
                return;
            if (QApplication::activeWindow() != janela) {
                janela->activateWindow();
                return;
            }
            ++visto->vezes;
            visto->mensagem = janela->findChild<QLabel *>(QStringLiteral("lblMensagem"))->text();
            auto *estacao = janela->findChild<QLabel *>(QStringLiteral("lblEstacao"));
            visto->estacao = estacao->isVisible() ? estacao->text() : QString();
            visto->linhas.clear();
            visto->botoes.clear();
            auto *tabela = janela->findChild<QTableWidget *>(QStringLiteral("tblDiferencas"));
            for (int i = 0; tabela->isVisible() && i < tabela->rowCount(); ++i) {
                QString linha;
                for (int c = 0; c < 4; ++c)
                    linha += tabela->item(i, c)->text() + QLatin1Char('|');
                if (tabela->item(i, 0)->font().bold()) linha += QLatin1Char('*');
                visto->linhas << linha;
            }
            for (const char *nome : {"btnManter", "btnDescartar", "btnCancelar"}) {
                auto *b = janela->findChild<QPushButton *>(QLatin1String(nome));
                if (b->isVisible()) visto->botoes << b->text();
            }
            if (botao == QLatin1String("Esc")) {
                QWidget *alvo = QApplication::focusWidget();
                QTest::keyClick(alvo ? alvo : janela, Qt::Key_Escape);
            } else {
                QTest::mouseClick(janela->findChild<QPushButton *>(botao), Qt::LeftButton);
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

struct CasosRegistroAlterado
{
    BrowserFixture &fixture; // reads what is stored
    TF_OrdemServico *form;
    std::function<void(const QString &)> outra; // a statement the other workstation stores

    QString funcionario(int codigo)
    {
        return QString::number(codigo) + QStringLiteral(" - ") +
               fixture
                   .value(
                       QStringLiteral("SELECT nome FROM kelvo_rh.funcionario WHERE codigo_funcionario = :1"),
                       {codigo})
                   .toString();
    }
    // "{300}" stands for the employee as the screen shows it.
    QStringList comNomes(QStringList linhas)
    {
        for (QString &l : linhas)
            for (int codigo : {300, 301, 302})
                l.replace(QStringLiteral("{%1}").arg(codigo), funcionario(codigo));
        return linhas;
    }
    // "requester/responsible/reading" as stored; the reading as a number, whatever the column's scale.
    QString gravado(int numero)
    {
        const db::ResultSet r = fixture.sql(
            QStringLiteral("SELECT codigo_solicitante, codigo_funcionario, ultimo_odometro_horimetro "
                           "FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = :1"),
            {numero});
        if (r.rows.isEmpty()) return {};
        const auto &l = r.rows.first();
        return QStringLiteral("%1/%2/%3")
            .arg(l.at(0).toLongLong())
            .arg(l.at(1).toLongLong())
            .arg(QString::number(l.at(2).toDouble()));
    }
    QToolButton *grava(QWidget *janela)
    {
        return janela->findChild<QToolButton *>(QStringLiteral("B_Grava"));
    }

    // Runs `acao` in the editor on order `numero`, then closes it, a question to save answered No.
    // The box about another workstation that has the order open is answered "Continuar".
    void naOrdem(int numero, const std::function<void(TF_OrdemServicoDetalhe *)> &acao)
    {
        TF_OrdemServicoDetalhe *editor = form->F_OrdemServicoDetalhe();
        bool executou = false;
        whenModal(kEditor, [&](QWidget *) {
            acao(editor);
            executou = true;
            ui::MessageResponder nao(answerNo);
            if (editor->isVisible()) editor->close();
            if (editor->isVisible()) editor->hide();
        });
        QVERIFY(focusOrder(form, numero));
        ui::MessageResponder continua([](const ui::RecordedMessage &m) {
            return m.buttonSet == ui::Buttons::ContinueCancel ? ui::mrContinue : answerNo(m);
        });
        form->B_Altera->click();
        QVERIFY(executou);
    }

    static void dados()
    {
        QTest::addColumn<QString>("outraGrava");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("mostrado"); // the requester in the editor after the answer
        QTest::addColumn<bool>("marcado");     // the requester marked as changed on both sides
        QTest::addColumn<QString>("final");    // requester/responsible/reading stored at the end
        const QString responsavel =
            QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_funcionario = 302 "
                           "WHERE sequencial_ordem_servico = 1");
        const QString solicitante =
            QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_solicitante = 301 "
                           "WHERE sequencial_ordem_servico = 1");
        const QStringList nosDois{"Solicitante|{300}|{301}|{302}|*"};
        QTest::newRow("another field changed there, kept")
            << responsavel << "btnManter"
            << QStringList{"Solicitante|{300}|{300}|{302}|", "Responsável Manutenção|{301}|{302}|{301}|"}
            << "302" << false << "302/302/28841";
        QTest::newRow("the same field changed on both sides, kept")
            << solicitante << "btnManter" << nosDois << "302" << true << "302/301/28841";
        QTest::newRow("discarded") << solicitante << "btnDescartar" << nosDois << "301" << false
                                   << "301/301/28841";
        QTest::newRow("cancelled") << solicitante << "btnCancelar" << nosDois << "302" << false
                                   << "301/301/28841";
        QTest::newRow("cancelled by Esc")
            << solicitante << "Esc" << nosDois << "302" << false << "301/301/28841";
    }

    // The requester typed here, another field or the same one stored there, "&Grava": one dialog; the
    // answer leaves the editor as it says; after "Manter", "&Grava" stores both sides' changes.
    DialogoVisto recusada(const QString &outraGrava, const QString &resposta, QString *mostrado,
                          bool *marcado, QString *depois)
    {
        DialogoVisto visto;
        naOrdem(1, [&](TF_OrdemServicoDetalhe *editor) {
            auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("edtSolicitante"));
            digita(edit, QStringLiteral("302"));
            outra(outraGrava);
            const QString armazenado = fixture.orderRow(1);
            {
                RespondeRegistroAlterado responde(resposta, &visto);
                grava(editor)->click();
            }
            *mostrado = edit->text();
            *marcado = TF_DetailGrid5::campoMarcado(edit);
            // Nothing was written by the refused save nor by the answer.
            if (fixture.orderRow(1) != armazenado) *mostrado += QStringLiteral(" (gravado!)");
            if (resposta == QLatin1String("btnManter")) {
                grava(editor)->click();
                if (editor->isVisible()) *mostrado += QStringLiteral(" (ficou aberto)");
            } else if (!editor->isVisible()) {
                *mostrado += QStringLiteral(" (fechou)");
            }
        });
        *depois = gravado(1);
        return visto;
    }

    // The case of a row of dados(), checked; `estacao` is who the dialog names as having the order open.
    void confere(const QString &estacao = {})
    {
        QFETCH(QString, outraGrava);
        QFETCH(QString, resposta);
        QFETCH(QStringList, linhas);
        QFETCH(QString, mostrado);
        QFETCH(bool, marcado);
        QFETCH(QString, final);
        QString naTela, depois;
        bool marca = false;
        const DialogoVisto visto = recusada(outraGrava, resposta, &naTela, &marca, &depois);
        QCOMPARE(visto.vezes, 1);
        QCOMPARE(visto.mensagem,
                 QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido."));
        QCOMPARE(visto.estacao, estacao);
        QCOMPARE(visto.linhas, comNomes(linhas));
        QCOMPARE(visto.botoes,
                 (QStringList{QStringLiteral("&Manter o que digitei"),
                              QStringLiteral("&Descartar o que digitei"), QStringLiteral("&Cancelar")}));
        QCOMPARE(naTela, mostrado);
        QCOMPARE(marca, marcado);
        QCOMPARE(depois, final);
    }

    // Between "Manter" and "&Grava" the other workstation stores a third change: refused again with
    // the same dialog, checked against the order as taken at "Manter"; kept again, all three land.
    void terceiraAlteracao()
    {
        const LocalidadeBrasileira regional;
        DialogoVisto visto;
        naOrdem(1, [&](TF_OrdemServicoDetalhe *editor) {
            digita(editor->findChild<QLineEdit *>(QStringLiteral("edtSolicitante")), QStringLiteral("302"));
            outra(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_funcionario = 302 "
                                 "WHERE sequencial_ordem_servico = 1"));
            RespondeRegistroAlterado responde(QStringLiteral("btnManter"), &visto);
            grava(editor)->click();
            QCOMPARE(visto.vezes, 1);
            outra(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET ultimo_odometro_horimetro = 29000 "
                                 "WHERE sequencial_ordem_servico = 1"));
            grava(editor)->click();
            QCOMPARE(visto.vezes, 2);
            QVERIFY(editor->isVisible());
            grava(editor)->click();
            QVERIFY(!editor->isVisible());
        });
        QCOMPARE(visto.vezes, 2);
        QCOMPARE(visto.linhas,
                 comNomes({"Solicitante|{300}|{300}|{302}|", "Odômetro|28.841,0|29.000,0|28.841,0|"}));
        QCOMPARE(gravado(1), QStringLiteral("302/302/29000"));
    }

    // Deleted meanwhile: the dialog says so and offers only "&Cancelar"; nothing comes back.
    void excluida()
    {
        DialogoVisto visto;
        bool aberto = false;
        naOrdem(1, [&](TF_OrdemServicoDetalhe *editor) {
            digita(editor->findChild<QLineEdit *>(QStringLiteral("edtSolicitante")), QStringLiteral("302"));
            outra(QStringLiteral("DELETE FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 1"));
            RespondeRegistroAlterado responde(QStringLiteral("btnCancelar"), &visto);
            grava(editor)->click();
            aberto = editor->isVisible();
        });
        QCOMPARE(visto.vezes, 1);
        QCOMPARE(visto.botoes, QStringList{QStringLiteral("&Cancelar")});
        QCOMPARE(visto.estacao,
                 QStringLiteral("O registro foi excluído por outro usuário: o que foi digitado "
                                "não pode ser gravado."));
        QCOMPARE(visto.linhas, QStringList());
        QVERIFY(aberto);
        QCOMPARE(fixture.orderRow(1), QString());
    }

    // A requested service whose text was changed here and at the other workstation: the dialog shows
    // both, "Manter" and "&Grava" store the text typed here.
    void servicoNosDois()
    {
        outra(QStringLiteral("INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, "
                             "sequencial_ordem_servico, numero_item, tipo, servico) VALUES (51, 1, 1, 'S', "
                             "'LAVAR')"));
        DialogoVisto visto;
        bool marcado = false, fechou = false;
        naOrdem(1, [&](TF_OrdemServicoDetalhe *editor) {
            bool executou = false;
            whenModal(kDialogo, [&](QWidget *dialogo) {
                auto *memo = dialogo->findChild<QPlainTextEdit *>(QStringLiteral("edtServicoSolicitado"));
                memo->setFocus();
                QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(memo, QStringLiteral("LAVAR E LUBRIFICAR"));
                outra(QStringLiteral("UPDATE kelvo_fro.item_ordem_servico SET servico = 'LAVAR O CHASSI' "
                                     "WHERE id_item_ordem_servico = 51"));
                RespondeRegistroAlterado responde(QStringLiteral("btnManter"), &visto);
                grava(dialogo)->click();
                marcado = TF_DetailGrid5::campoMarcado(memo);
                grava(dialogo)->click();
                fechou = !dialogo->isVisible();
                if (!fechou) dialogo->hide();
                executou = true;
            });
            editor->findChild<QToolButton *>(QStringLiteral("B_AlteraServico"))->click();
            QVERIFY(executou);
        });
        QCOMPARE(visto.vezes, 1);
        QCOMPARE(visto.linhas, QStringList{"Descrição Serviço|LAVAR|LAVAR O CHASSI|LAVAR E LUBRIFICAR|*"});
        QVERIFY(marcado);
        QVERIFY(fechou);
        QCOMPARE(fixture
                     .value(QStringLiteral(
                         "SELECT servico FROM kelvo_fro.item_ordem_servico WHERE id_item_ordem_servico = 51"))
                     .toString(),
                 QStringLiteral("LAVAR E LUBRIFICAR"));
    }
};
