// Tab and Enter follow the screen in the order editor and its requested-service dialog, from left to
// right and from top to bottom, also when a field's check opens the field after it.
#include "EditorFixture.h"

namespace {

// The controls that `key` visits from `start` until it comes back, by object name (a radio button by
// its group's name and its caption).
QStringList tabWalk(QWidget *start, Qt::Key key = Qt::Key_Tab)
{
    QStringList names;
    start->setFocus(Qt::TabFocusReason);
    QWidget *first = QApplication::focusWidget();
    for (int i = 0; i < 40; ++i) {
        QWidget *w = QApplication::focusWidget();
        if (!w) break;
        QString name = w->objectName();
        if (auto *radio = qobject_cast<QRadioButton *>(w))
            name = radio->parentWidget()->objectName() + QLatin1Char(':') + radio->text();
        names << name;
        QTest::keyClick(w, key);
        if (QApplication::focusWidget() == first) break;
    }
    return names;
}

} // namespace

class TabOrderTest : public QObject, EditorFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(abreTela());
        fixture.passage(9102, QStringLiteral("S"), 102, 1100);
    }
    void cleanup() { fechaTela(); }

    // The equipment's lookup opens the meter field of an external order: Tab and Enter go there next,
    // as it stands on the screen, not past it. An internal order's reading is not typed.
    void fromTheEquipmentToTheMeter_data()
    {
        QTest::addColumn<bool>("externo");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("depois");
        QTest::newRow("external, Tab") << true << int(Qt::Key_Tab) << "edtUltimoOdometroHorimetro";
        QTest::newRow("external, Enter") << true << int(Qt::Key_Return) << "edtUltimoOdometroHorimetro";
        QTest::newRow("internal, Tab") << false << int(Qt::Key_Tab) << "edtTipoManutencao";
        QTest::newRow("internal, Enter") << false << int(Qt::Key_Return) << "edtTipoManutencao";
    }

    void fromTheEquipmentToTheMeter()
    {
        QFETCH(bool, externo);
        QFETCH(int, tecla);
        QFETCH(QString, depois);
        ui::MessageResponder responder;
        QString foco;
        bool campoAberto = false;
        abre(0, [&] {
            if (externo) clicaOpcao(editor->rgTipoServico->button(1));
            editor->edtEquipamento->setFocus();
            QTest::keyClicks(editor->edtEquipamento, externo ? QStringLiteral("102") : QStringLiteral("101"));
            QTest::keyClick(editor->edtEquipamento, Qt::Key(tecla));
            campoAberto = editor->edtUltimoOdometroHorimetro->isVisible() &&
                          editor->edtUltimoOdometroHorimetro->isEnabled();
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (externo) {
                // Typed there, the reading is the order's and its check runs on leaving.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("900000"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
                QCOMPARE(campo("ULTIMO_ODOMETRO_HORIMETRO"), QStringLiteral("900000"));
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->edtTipoManutencao));
            }
        });
        QCOMPARE(campoAberto, externo);
        QCOMPARE(foco, depois);
        QCOMPARE(responder.texts(), QStringList());
    }

    // Every control that takes the keyboard, in the screen's order, forwards and backwards.
    void keyboardOrderFollowsTheScreen()
    {
        ui::MessageResponder responder;
        QStringList interno, externoAvante, externoAtras, item, itemComLeitura;
        abre(1, [&] {
            interno = tabWalk(editor->edtSolicitante);
            dialogo(editor->B_AdicionaServico, [&](TF_OrdemServicoDetalheServicosSolicitados *d) {
                item = tabWalk(d->edtPlanoManutencao);
                digita(d->edtPlanoManutencao, QStringLiteral("902"));
                itemComLeitura = tabWalk(d->edtPlanoManutencao);
            });
        });
        abre(0, [&] {
            clicaOpcao(editor->rgTipoServico->button(1));
            digita(editor->edtEquipamento, QStringLiteral("102"));
            externoAvante = tabWalk(editor->edtSolicitante);
            externoAtras = tabWalk(editor->edtSolicitante, Qt::Key_Backtab);
        });
        const QStringList depoisDoCabecalho{"qt_tabwidget_tabbar", "tableView"};
        QCOMPARE(interno, QStringList({"edtSolicitante", "edtEquipamento", "edtTipoManutencao",
                                       "edtResponsavelManutencao"}) +
                              depoisDoCabecalho + QStringList{"rgTipoServico:Interno"});
        const QStringList externo =
            QStringList({"edtSolicitante", "edtEquipamento", "edtUltimoOdometroHorimetro",
                         "edtTipoManutencao", "edtResponsavelManutencao"}) +
            depoisDoCabecalho + QStringList{"rgTipoServico:Externo"};
        QCOMPARE(externoAvante, externo);
        QStringList inverso = externo.mid(1);
        std::reverse(inverso.begin(), inverso.end());
        QCOMPARE(externoAtras, QStringList{"edtSolicitante"} + inverso);
        QCOMPARE(item, (QStringList{"edtPlanoManutencao", "edtServicoSolicitado",
                                    "rgTipoServicoSolicitado:Plano Manutenção"}));
        QCOMPARE(itemComLeitura,
                 (QStringList{"edtPlanoManutencao", "edtKmHorimetroAtual", "edtServicoSolicitado",
                              "rgTipoServicoSolicitado:Plano Manutenção"}));
    }
};

QTEST_MAIN(TabOrderTest)
#include "test_tab_order.moc"
