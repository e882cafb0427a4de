// The order editor's last gate passage lookup, on a new order of the workbench's list.
#include "EditorFixture.h"

// Exercises three routes to the gate passages: the lookup called directly, the exit check of the
// meter reading, and the editor opened through B_Altera. QtTest runs init and cleanup around each
// data row, so a row starts from freshly written passages and a new form. The first two tests
// append an order to MainTable, fill its fields and call the editor's method, so that one record
// carries both input and result. Warnings are read from a MessageResponder, which must exist
// before the call that raises them. Expected texts quote the inserted ids, readings and drivers,
// so both change together.
class PortariaTest : public QObject
{
    Q_OBJECT
    BrowserFixture fixture;
    TF_OrdemServico *form = nullptr;

    // Reads the current record of MainTable as text. The failed lookups rely on an unset field
    // reading as an empty string.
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
        // Equipment 104 must start with no passage in any of the four positions: one lookup row
        // expects none at all, and the meter test adds its own 9201 to 9203.
        fixture.sql(QStringLiteral(
            "DELETE kelvo_fro.portaria WHERE 104 IN (codigo_equipamento_principal, "
            "NVL(codigo_equipamento2, 0), NVL(codigo_equipamento3, 0), NVL(codigo_equipamento4, 0))"));
        form = fixture.show();
        QVERIFY(form);
    }

    void cleanup()
    {
        // The appended orders are never posted, so the insert is still pending here. It is
        // cancelled while the form is open, before the fixture closes. The null test covers an
        // init in which show gave no form.
        if (form && form->MainTable->state() != db::Query::State::Browse) form->MainTable->cancel();
        fixture.close();
        // An init that stops before show would otherwise leave cleanup using the form of the
        // previous row.
        form = nullptr;
    }

    void lookup_data()
    {
        QTest::addColumn<int>("equipment");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("portaria"); // expected ID_PORTARIA, CODIGO_MOTORISTA
        // Equipment 102 is only in codigo_equipamento3 of passage 9003, so this row fails if the
        // lookup matches the main equipment alone.
        QTest::newRow("internal, entry of a coupled unit") << 102 << "I" << true << QString() << "9003,302";
        // With entry 9001 closed, internal service has no open entry to take, and exit 9004 does
        // not count as one. The external row after it accepts that same 9004.
        QTest::newRow("internal, last entry closed")
            << 101 << "I" << false << "Equipamento não se encontra no pátio!"
            << ",";
        QTest::newRow("external, last passage an exit") << 101 << "E" << true << QString() << "9004,303";
        QTest::newRow("external, no passage at all")
            << 104 << "E" << false
            << "Não foi encontrado passagem na portaria deste equipamento, por favor verifique!"
            << ",";
        // Equipment 0 means nothing was chosen: the lookup returns false without a warning, and
        // the 0 stays in the field.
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
        // The lookup writes into the record being edited, so the order has to be in insert state
        // with equipment and service set before the call.
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(equipment);
        q.fieldByName(QStringLiteral("TIPO_SERVICO")).setAsString(service);
        ui::MessageResponder responder;
        QCOMPARE(form->F_OrdemServicoDetalhe()->buscarUltimaEntradaPortaria(equipment, service), found);
        // The whole list is compared, so a second message, or one on a successful lookup, fails
        // the row too.
        QCOMPARE(responder.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // Both fields are joined into one text: "9003,302" when found, and a lone "," when neither
        // was filled.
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

    void meterWarningsNameThePassage_data()
    {
        QTest::addColumn<QString>("meter");  // the equipment's meter kind
        QTest::addColumn<bool>("inside");    // the last passage is an entry
        QTest::addColumn<double>("reading"); // typed
        QTest::addColumn<QStringList>("lines");
        // The unit is filled in by the rows through arg("km") or arg("h"). That uses up %1 and
        // leaves %2 for the driver's name, which the test reads from the database.
        const QString ultima = QStringLiteral("Última entrada na portaria: passagem 9203, 155.000,0 %1, "
                                              "motorista 302 - %2.");
        const QString primeira = QStringLiteral("Última entrada na portaria: passagem 9201, 154.754,0 km, "
                                                "motorista 300 - %1.");
        // The reading equals that of entry 9201, which pins the boundary: equal already warns.
        // Exit 9202, at 154900, is not the passage named.
        QTest::newRow("outside, not above the last entry")
            << "O" << false << 154754.0
            << QStringList{"O Odômetro não pode ser inferior a passagem na portaria!", primeira};
        QTest::newRow("inside, above the last entry")
            << "O" << true << 155000.5
            << QStringList{"O Odômetro não pode ser superior a passagem na portaria!", ultima.arg("km")};
        // 154000 is below 154754, the reading of 9201. That is the previous entry even though 9202
        // lies between, because 9202 is an exit.
        QTest::newRow("inside, below the previous entry, both named")
            << "O" << true << 154000.0
            << QStringList{
                   "O Odômetro não pode ser inferior a penúltima passagem na portaria!",
                   QStringLiteral("Penúltima entrada na portaria: passagem 9201, 154.754,0 km, motorista "
                                  "300 - %1. ") +
                       ultima.arg("km")};
        QTest::newRow("hour meter, above the last entry")
            << "H" << true << 160000.0
            << QStringList{"O Horímetro não pode ser superior a passagem na portaria!", ultima.arg("h")};
    }

    // Each warning keeps its text as its first line; the second names the passages the reading was
    // compared with, their readings in the meter's unit and their drivers. It still only warns.
    void meterWarningsNameThePassage()
    {
        QFETCH(QString, meter);
        QFETCH(bool, inside);
        QFETCH(double, reading);
        QFETCH(QStringList, lines);
        // The expected lines write 155000 as 155.000,0. This object lives to the end of the test,
        // so it spans the call that builds the warning.
        const LocalidadeBrasileira regional;
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.equipamento SET odometro_horimetro = :1 "
                                   "WHERE codigo_equipamento = 104"),
                    {meter});
        // The values are bound in column order, driver before reading, while the parameters come
        // the other way round.
        const auto passagem = [&](int id, const char *operacao, double leitura, int motorista) {
            fixture.sql(
                QStringLiteral("INSERT INTO kelvo_fro.portaria (id_portaria, codigo_empresa, operacao, "
                               "data_passagem, codigo_funcionario, codigo_equipamento_principal, "
                               "leitura_km) VALUES (:1, 1, :2, SYSDATE - 1, :3, 104, :4)"),
                {id, QLatin1String(operacao), motorista, leitura});
        };
        passagem(9201, "E", 154754, 300);
        passagem(9202, "S", 154900, 301);
        // Without 9203 the last passage is exit 9202, which makes the equipment count as outside.
        if (inside) passagem(9203, "E", 155000, 302);
        const auto nome = [&](int codigo) {
            return fixture
                .value(QStringLiteral("SELECT nome FROM kelvo_rh.funcionario WHERE codigo_funcionario = :1"),
                       {codigo})
                .toString();
        };
        // An empty name would let a warning that lacks the driver match the expected text.
        QVERIFY(!nome(300).isEmpty() && !nome(302).isEmpty());
        QString esperada = lines.join(QLatin1Char('\n'));
        // QString::arg fills the lowest marker left. With both passages named, %1 takes driver 300
        // and %2 driver 302. With one, the single marker left, %1 for 9201 or %2 for 9203, takes
        // that passage's driver.
        esperada = esperada.contains(QLatin1String("9203")) && esperada.contains(QLatin1String("9201"))
                       ? esperada.arg(nome(300), nome(302))
                       : esperada.arg(nome(esperada.contains(QLatin1String("9203")) ? 302 : 300));
        db::Query &q = *form->MainTable;
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(104);
        q.fieldByName(QStringLiteral("TIPO_SERVICO")).setAsString(QStringLiteral("E"));
        // No lookup runs in this test, so the meter's description, which a lookup would fill, is
        // set by hand.
        q.fieldByName(QStringLiteral("DESCRICAO_MEDIDOR"))
            .setAsString(meter == QLatin1String("H") ? QStringLiteral("Horímetro")
                                                     : QStringLiteral("Odômetro"));
        q.fieldByName(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")).setValue(reading);
        ui::MessageResponder responder;
        // The exit handler is called directly, so the reading must already be in the field.
        form->F_OrdemServicoDetalhe()->edtUltimoOdometroHorimetroExit();
        QCOMPARE(responder.texts(), QStringList{esperada});
        QCOMPARE(q.fieldByName(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")).asFloat(), reading);
    }

    // An edited order whose equipment and service type did not change needs no lookup; a change of
    // the service type, made as the user makes it, does. Equipment 101 has no passage left, so a
    // lookup says so.
    void editedOrderLooksThePassageUpOnlyForAChange()
    {
        fixture.sql(QStringLiteral("DELETE kelvo_fro.portaria WHERE id_portaria >= 9003"));
        // Orders drop their passage first, so the delete that follows leaves none of them pointing
        // at a removed row.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET id_portaria = NULL"));
        fixture.sql(QStringLiteral("DELETE kelvo_fro.portaria WHERE codigo_equipamento_principal = 101"));
        QVERIFY(focusOrder(form, 1));
        ui::MessageResponder responder(answerNo);
        QStringList semAlteracao, comAlteracao;
        bool ran = false;
        // The callback is registered before the click on B_Altera that opens the editor, and does
        // its work while the editor is open.
        noEditor([&](QWidget *w) {
            auto *editor = static_cast<TF_OrdemServicoDetalhe *>(w);
            // Through the service type and out of it, as it was.
            editor->rgTipoServico->button(0)->setFocus();
            editor->edtSolicitante->setFocus();
            // Copied before the change is made. It must be empty, so the message found later can
            // only come from the change.
            semAlteracao = responder.texts();
            editor->rgTipoServico->button(0)->setFocus();
            clicaOpcao(editor->rgTipoServico->button(1));
            editor->edtSolicitante->setFocus();
            comAlteracao = responder.texts();
            QVERIFY(editor->alteraTipoServico);
            ran = true;
        });
        form->B_Altera->click();
        // A QVERIFY that fails inside the callback returns from the callback alone. This flag
        // shows that the editor opened and the steps ran to the end.
        QVERIFY(ran);
        QCOMPARE(semAlteracao, QStringList());
        QCOMPARE(comAlteracao,
                 QStringList{QStringLiteral(
                     "Não foi encontrado passagem na portaria deste equipamento, por favor verifique!")});
    }
};

QTEST_MAIN(PortariaTest)
#include "test_portaria.moc"
