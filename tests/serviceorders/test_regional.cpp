// A workstation without regional settings (no LANG, no LC_*: the C locale) takes the conventions and
// Qt's own texts of the language the host chose: the reading as the language writes numbers, a typed
// decimal comma where the language writes one, the calendar's month names and the print dialog's texts.
// The test runs itself in a process started without regional settings, whatever the shell had.
#include "EditorFixture.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/LanguageDispatcher.h"

#include <cstdlib>
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <unistd.h>

namespace {

const char *const kRegionalVariables[] = {"LANG",         "LANGUAGE",       "LC_ALL",           "LC_NUMERIC",
                                          "LC_TIME",      "LC_MONETARY",    "LC_MESSAGES",      "LC_COLLATE",
                                          "LC_CTYPE",     "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                                          "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// Starts this program again without any regional setting (once: the second start finds none).
void restartWithoutRegionalSettings(char **argv)
{
    bool any = false;
    for (const char *name : kRegionalVariables) {
        if (!std::getenv(name)) continue;
        any = true;
        ::unsetenv(name);
    }
    if (!any) return;
    ::execv("/proc/self/exe", argv);
    std::perror("execv");
    std::exit(127);
}

} // namespace

class RegionalTest : public QObject, EditorFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!ui::LanguageDispatcher::hasRegionalSettings()); }
    void cleanup() { fechaTela(); }

    void conventionsAndQtTextsOfTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reading"); // 28841 as the editor shows it
        QTest::addColumn<QString>("typed");   // 28850.5 as the user types it
        QTest::addColumn<QString>("month");   // March on the calendar
        QTest::addColumn<QString>("printTitle");
        QTest::addColumn<QString>("printOptions");
        QTest::newRow("Portuguese") << 1 << "28.841,0"
                                    << "28850,5"
                                    << "março"
                                    << "Imprimir"
                                    << "&Opções >>";
        QTest::newRow("Spanish") << 2 << "28.841,0"
                                 << "28850,5"
                                 << "marzo"
                                 << "Imprimir"
                                 << "&Opciones >>";
        QTest::newRow("English") << 3 << "28,841.0"
                                 << "28850.5"
                                 << "March"
                                 << "Print"
                                 << "&Options >>";
    }

    void conventionsAndQtTextsOfTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, reading);
        QFETCH(QString, typed);
        QFETCH(QString, month);
        QFETCH(QString, printTitle);
        QFETCH(QString, printOptions);
        QVERIFY(abreTela(QStringLiteral("DEMO"), language));
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET tipo_servico = 'E' WHERE "
                                   "sequencial_ordem_servico = 1"));
        form->findChild<QToolButton *>(QStringLiteral("B_Localiza"))->click();

        // The reading of order 1 in the editor, and a new one typed in the language's way.
        ui::MessageResponder responder;
        QString shown;
        double stored = 0;
        abre(1, [&] {
            auto *leitura = editor->findChild<QLineEdit *>(QStringLiteral("edtUltimoOdometroHorimetro"));
            QVERIFY(leitura && !leitura->isReadOnly());
            shown = leitura->text();
            digita(leitura, typed);
            stored = form->MainTable->fieldByName(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")).asFloat();
        });
        QCOMPARE(shown, reading);
        QCOMPARE(stored, 28850.5);
        for (const QString &text : responder.texts())
            QVERIFY2(!text.contains(QStringLiteral("valor numérico")), qPrintable(text));

        // The period filter's calendar.
        auto *inicio = form->findChild<ui::DateEdit *>(QStringLiteral("edtDataIni"));
        QVERIFY(inicio);
        inicio->setDate(QDate(2026, 3, 15));
        inicio->lineEdit()->setFocus();
        QTest::keyClick(inicio->lineEdit(), Qt::Key_Down, Qt::AltModifier);
        auto *calendario = inicio->findChild<QCalendarWidget *>(QStringLiteral("calendarioPopup"));
        QVERIFY(calendario);
        QTRY_VERIFY(calendario->isVisible());
        const auto *mes = calendario->findChild<QAbstractButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(mes);
        QCOMPARE(mes->text(), month);
        calendario->hide();

        // The print dialog the preview opens.
        QPrinter printer;
        QPrintDialog dialog(&printer, form);
        QCOMPARE(dialog.windowTitle(), printTitle);
        QStringList buttons;
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            buttons << button->text();
        QVERIFY2(buttons.contains(printOptions), qPrintable(buttons.join(QLatin1Char('|'))));
    }
};

int main(int argc, char **argv)
{
    restartWithoutRegionalSettings(argv);
    QApplication application(argc, argv);
    RegionalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_regional.moc"
