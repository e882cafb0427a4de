// The order editor's last gate passage lookup, on a new order of the workbench's list.
#include "EditorFixture.h"

class PortariaTest : public QObject
{
    Q_OBJECT
    BrowserFixture fixture;
    TF_OrdemServico *form = nullptr;

    QString campo(const char *name) { return form->MainTable->fieldByName(QLatin1String(name)).asString(); }

private slots:
    void init()
    {
        fixture.open();
        // Equipment 102 entered coupled behind 103 with driver 302; equipment 101 left afterwards with
        // driver 303, its entry 9001 closed by that exit.
        fixture.sql(QStringLiteral("INSERT INTO kelvo_fro.portaria (id_portaria, codigo_empresa, operacao, "
                                   "data_passagem, codigo_funcionario, "
                                   "codigo_equipamento_principal, codigo_equipamento3, leitura_km) VALUES "
                                   "(9003, 1, 'E', SYSDATE - 1, 302, 103, 102, 5)"));
        fixture.sql(QStringLiteral(
            "INSERT INTO kelvo_fro.portaria (id_portaria, codigo_empresa, operacao, data_passagem, "
            "codigo_funcionario, "
            "codigo_equipamento_principal, leitura_km) VALUES (9004, 1, 'S', SYSDATE - 1, 303, 101, 28900)"));
        fixture.sql(
            QStringLiteral("UPDATE kelvo_fro.portaria SET data_baixa = SYSDATE WHERE id_portaria = 9001"));
        fixture.sql(QStringLiteral(
            "DELETE kelvo_fro.portaria WHERE 104 IN (codigo_equipamento_principal, "
            "NVL(codigo_equipamento2, 0), NVL(codigo_equipamento3, 0), NVL(codigo_equipamento4, 0))"));
        form = fixture.show();
        QVERIFY(form);
    }

    void cleanup()
    {
        if (form && form->MainTable->state() != db::Query::State::Browse) form->MainTable->cancel();
        fixture.close();
        form = nullptr;
    }

    void lookup_data()
    {
        QTest::addColumn<int>("equipment");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("portaria"); // expected ID_PORTARIA, CODIGO_MOTORISTA
        QTest::newRow("internal, entry of a coupled unit") << 102 << "I" << true << QString() << "9003,302";
        QTest::newRow("internal, last entry closed")
            << 101 << "I" << false << "Equipamento não se encontra no pátio!"
            << ",";
        QTest::newRow("external, last passage an exit") << 101 << "E" << true << QString() << "9004,303";
        QTest::newRow("external, no passage at all")
            << 104 << "E" << false
            << "Não foi encontrado passagem na portaria deste equipamento, por favor verifique!"
            << ",";
        QTest::newRow("no equipment") << 0 << "I" << false << QString() << ",";
    }

    void lookup()
    {
        QFETCH(int, equipment);
        QFETCH(QString, service);
        QFETCH(bool, found);
        QFETCH(QString, warning);
        QFETCH(QString, portaria);
        // Meter kinds of the equipment used: odometer for 101 and 102.
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_fro.equipamento SET odometro_horimetro = 'O', ultimo_odometro_horimetro = 777 "
            "WHERE codigo_equipamento IN (101, 102)"));
        db::Query &q = *form->MainTable;
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(equipment);
        q.fieldByName(QStringLiteral("TIPO_SERVICO")).setAsString(service);
        ui::MessageResponder responder;
        QCOMPARE(form->F_OrdemServicoDetalhe()->buscarUltimaEntradaPortaria(equipment, service), found);
        QCOMPARE(responder.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(campo("ID_PORTARIA") + QLatin1Char(',') + campo("CODIGO_MOTORISTA"), portaria);
        // A failed lookup clears the equipment, unless there was none to look up.
        QCOMPARE(q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).isNull(), !found && equipment > 0);
        if (found) {
            const QString motorista = campo("CODIGO_MOTORISTA");
            QCOMPARE(campo("DESCRICAO_MOTORISTA"),
                     motorista + QStringLiteral(" - ") + campo("NOME_MOTORISTA"));
            QVERIFY(!campo("NOME_MOTORISTA").isEmpty());
            QCOMPARE(
                campo("NUMERO_PLACA"),
                fixture
                    .value(
                        QStringLiteral(
                            "SELECT numero_placa FROM kelvo_fro.equipamento WHERE codigo_equipamento = :1"),
                        {equipment})
                    .toString());
            QCOMPARE(campo("DESCRICAO_TIPO_SERVICO"),
                     service == QLatin1String("I") ? QStringLiteral("Interno") : QStringLiteral("Externo"));
            QCOMPARE(campo("DESCRICAO_MEDIDOR"), QStringLiteral("Odômetro"));
            // Internal service takes the equipment's last reading; external leaves it to the user.
            QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"),
                     service == QLatin1String("I") ? QStringLiteral("777") : QString());
        }
    }

    // An edited order whose equipment and service type did not change needs no lookup; a change of
    // the service type, made as the user makes it, does. Equipment 101 has no passage left, so a
    // lookup says so.
    void editedOrderLooksThePassageUpOnlyForAChange()
    {
        fixture.sql(QStringLiteral("DELETE kelvo_fro.portaria WHERE id_portaria >= 9003"));
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET id_portaria = NULL"));
        fixture.sql(QStringLiteral("DELETE kelvo_fro.portaria WHERE codigo_equipamento_principal = 101"));
        QVERIFY(focusOrder(form, 1));
        ui::MessageResponder responder(answerNo);
        QStringList semAlteracao, comAlteracao;
        bool ran = false;
        noEditor([&](QWidget *w) {
            auto *editor = static_cast<TF_OrdemServicoDetalhe *>(w);
            // Through the service type and out of it, as it was.
            editor->rgTipoServico->button(0)->setFocus();
            editor->edtSolicitante->setFocus();
            semAlteracao = responder.texts();
            editor->rgTipoServico->button(0)->setFocus();
            clicaOpcao(editor->rgTipoServico->button(1));
            editor->edtSolicitante->setFocus();
            comAlteracao = responder.texts();
            QVERIFY(editor->alteraTipoServico);
            ran = true;
        });
        form->B_Altera->click();
        QVERIFY(ran);
        QCOMPARE(semAlteracao, QStringList());
        QCOMPARE(comAlteracao,
                 QStringList{QStringLiteral(
                     "Não foi encontrado passagem na portaria deste equipamento, por favor verifique!")});
    }
};

QTEST_MAIN(PortariaTest)
#include "test_portaria.moc"
