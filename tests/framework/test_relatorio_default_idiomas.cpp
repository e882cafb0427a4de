// The default report page speaks the language the dispatcher selects when the report is made.

#include "framework/U_Relatorio_Default5.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QtTest>

// Builds the report once for each language number from 1 to 3 and compares its title and three
// labels with the expected wording. The data slot supplies the number and the texts, and the test
// slot sets the language before it constructs the report.
class RelatorioDefaultIdiomasTest : public QObject
{
    Q_OBJECT
private slots:
    void textsByLanguage_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QStringList>("textos"); // title, heading, issue date, page
        QTest::newRow("Portuguese") << 1
                                    << QStringList{QStringLiteral("Visualização"),
                                                   QStringLiteral("Título do Relatório"),
                                                   QStringLiteral("Emissão:"), QStringLiteral("Página:")};
        // "Página:" is spelled the same as in the Portuguese row, so the other three texts tell
        // these two languages apart.
        QTest::newRow("Spanish") << 2
                                 << QStringList{QStringLiteral("Vista previa"),
                                                QStringLiteral("Título del Informe"),
                                                QStringLiteral("Emisión:"), QStringLiteral("Página:")};
        QTest::newRow("English") << 3
                                 << QStringList{QStringLiteral("Preview"), QStringLiteral("Report Title"),
                                                QStringLiteral("Issued:"), QStringLiteral("Page:")};
    }
    void textsByLanguage()
    {
        QFETCH(int, idioma);
        QFETCH(QStringList, textos);
        ui::LanguageDispatcher idiomas(QStringLiteral(":/i18n/ordemservico"));
        // The choice must come before the constructor below, because the test makes no later call
        // that would refresh the texts.
        idiomas.setActiveLanguage(idioma);
        TF_Relatorio_Default5 relatorio;
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{relatorio.QuickRep1.title, relatorio.QRLabel1->text, relatorio.QRLabel5->text,
                              relatorio.QRLabel6->text}),
                 textos);
    }
};

QTEST_MAIN(RelatorioDefaultIdiomasTest)
#include "test_relatorio_default_idiomas.moc"
