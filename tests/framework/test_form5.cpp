// The small window of the suite and the accounting inconsistency window built on it.
#include "framework/C_Form5.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/report/Output.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "suite_database.h"

#include <optional>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

namespace {
// A window with two line inputs and a memo. They are created in the order they are shown, so the
// tab order, which Enter is expected to follow, runs from first to second to memo. The client area
// owns them.
class SmallWindow : public TF_Single_Form5
{
public:
    SmallWindow()
    {
        auto *layout = new QVBoxLayout(clientArea());
        first = new QLineEdit(clientArea());
        second = new QLineEdit(clientArea());
        memo = new QPlainTextEdit(clientArea());
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(memo);
    }
    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *memo;
};
} // namespace

class Form5Test : public QObject
{
    Q_OBJECT
    std::optional<testsupport::SuiteDatabase> suite;

private slots:
    // Runs once, so all tests here share one database, and rows a test inserts are seen by the
    // next. That is why the print tests begin by emptying the inconsistency table. The company
    // name is stored in mixed case and expected in capitals on the window and in print.
    void initTestCase()
    {
        suite.emplace(
            "INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Teste')");
    }

    void enterMovesOnButNotInAMemoAndEscCloses()
    {
        SmallWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("<Inserir um Título>"));
        w.first->setFocus();
        QTest::keyClick(w.first, Qt::Key_Return);
        QVERIFY(w.second->hasFocus());
        w.memo->setFocus();
        QTest::keyClicks(w.memo, QStringLiteral("a"));
        // In the memo Return has to start a new line and keep the focus, where in a line input it
        // moves on.
        QTest::keyClick(w.memo, Qt::Key_Return);
        QTest::keyClicks(w.memo, QStringLiteral("b"));
        QCOMPARE(w.memo->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(w.memo->hasFocus());
        // Sent to an input and not to the window, since Esc must close it from wherever the user
        // is typing.
        QTest::keyClick(w.second, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void sairClosesAModalWindow()
    {
        SmallWindow w;
        // Queued before showModal(), which returns only once the window has closed. With the
        // window as context, the timer dies with it.
        QTimer::singleShot(0, &w, [&] { w.findChild<QToolButton *>(QStringLiteral("B_Sair"))->click(); });
        w.showModal();
        QVERIFY(!w.isVisible());
    }

    void inconsistencyWindowListsRowsWithATotal()
    {
        // Pins the server's time, so that the period checked below does not depend on the day of
        // the run.
        db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        suite->database().execute(
            QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                           "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                           "VALUES (1, SYSDATE, 10, 'NF', '123', 'Conta contábil inexistente')"));
        // Dated one day before the other row, though inserted after it.
        suite->database().execute(
            QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                           "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                           "VALUES (1, SYSDATE - 1, 11, 'CT', '456', 'Centro de custo bloqueado')"));
        TF_ProcessarContabilizacaoInconsistencia w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(w.Q_Inconsistencia->rowCount(), 2);
        QCOMPARE(w.cxGrid1->footerText(0), QStringLiteral("Total:2"));
        QCOMPARE(w.cxGrid1->column(3).caption, QStringLiteral("Espécie"));
        QCOMPARE(w.sEmpresaContabil, QStringLiteral("TRANSPORTES TESTE"));
        // Both ends are the pinned day, even with a row dated the day before: the rows do not
        // widen the period.
        QCOMPARE(w.sPeriodoContabil, QStringLiteral("15/12/2026 a 15/12/2026"));
        QVERIFY(w.B_Imprime->isEnabled());
        // The first row is the earlier dated one, document 456, not the one inserted first.
        w.Q_Inconsistencia->first();
        QCOMPARE(w.Q_Inconsistencia->fieldByName(QStringLiteral("DOCUMENTO")).asString(),
                 QStringLiteral("456"));
        w.show();
        QVERIFY(!w.grab().isNull());
        db::ServerClock::setFixed({});
    }

    // "&Imprime" sends the list to the default printer, here a PDF printer: a header on every page
    // with the company and the period, a line per row with the description in full.
    void inconsistencyPrintGoesToTheDefaultPrinter()
    {
        db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // Clears the rows of the tests before, which share the database.
        suite->database().execute(QStringLiteral("DELETE kelvo_fis.inconsistencia_contabilizacao"));
        // Seventy rows with a long description are enough to spill over at least three pages.
        // arg() replaces every %1, so row 7 gets key 7, document DOC7 and "Conta 7".
        for (int i = 1; i <= 70; ++i)
            suite->database().execute(
                QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                               "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                               "VALUES (1, SYSDATE, %1, 'NF', 'DOC%1', 'Conta %1 sem contrapartida "
                               "no plano de contas da empresa, lançamento não contabilizado')")
                    .arg(i));
        QDir().mkpath(QStringLiteral("output"));
        // Absolute, so that the printer and the external tools mean the same file whatever their
        // working directory.
        const QString pdf =
            QDir(QStringLiteral("output")).absoluteFilePath(QStringLiteral("inconsistencias.pdf"));
        // A file left by an earlier run could otherwise pass the checks when nothing was printed.
        QFile::remove(pdf);
        // The factory is called later, when the window prints, so it holds its own copy of the
        // path.
        report::setDefaultPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        // A failed check returns from the test at once. The guard still gives back the printer
        // factory, the table and the clock, which the following tests share.
        const auto restore = qScopeGuard([this] {
            report::setDefaultPrinterFactory({});
            suite->database().execute(QStringLiteral("DELETE kelvo_fis.inconsistencia_contabilizacao"));
            db::ServerClock::setFixed({});
        });
        TF_ProcessarContabilizacaoInconsistencia w;
        w.show();
        // Moves off the first row, so that a print run that steps through the query and does not
        // return would be noticed.
        w.Q_Inconsistencia->setCurrentRow(3);
        ui::MessageResponder responder;
        QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
        QVERIFY(responder.messages().isEmpty());
        QCOMPARE(w.Q_Inconsistencia->currentRow(), 3); // the list stays where it was

        QProcess p;
        // "-" sends the text to standard output, and -layout keeps the columns of a line side by
        // side. The pdftotext program must be installed: if it cannot start, waitForFinished()
        // returns false and the test fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(-1));
        // pdftotext ends each page with a form feed. Skipping empty parts drops the piece after
        // the last one, which would count as a page without a header.
        const QStringList pages =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(QStringLiteral("Relação Inconsistências Contabilização")));
            QVERIFY(pages[i].contains(QStringLiteral("TRANSPORTES TESTE")));
            QVERIFY(pages[i].contains(QStringLiteral("15/12/2026 a 15/12/2026")));
            // Pages are numbered from 1. The layout mode may put several blanks between the label
            // and the number, which the pattern allows for.
            QVERIFY(pages[i].contains(QStringLiteral("Pag.: %1").arg(i + 1)) ||
                    pages[i].contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+%1").arg(i + 1))));
        }
        const QString all = pages.join(QString());
        // The blank after DOC1 matters: without it DOC10 to DOC19 would satisfy the check even if
        // the first row were missing.
        QVERIFY(all.contains(QStringLiteral("DOC1 ")));
        QVERIFY(all.contains(QStringLiteral("DOC70")));
        // The end of the description, so a text cut off at the column's edge would fail.
        QVERIFY(all.contains(QStringLiteral("lançamento não contabilizado")));
        QVERIFY(all.contains(QStringLiteral("15/12/2026")));
        // Leaves a picture of the first page for people to look at; no check depends on it or on
        // the tool being there.
        QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
             pdf, QDir(QStringLiteral("output")).absoluteFilePath(QStringLiteral("inconsistencias"))});
    }

    // A machine without a printer: the user is told, and the window keeps its rows.
    void inconsistencyPrintWithoutPrinterTellsAndKeepsTheRows()
    {
        suite->database().execute(QStringLiteral("DELETE kelvo_fis.inconsistencia_contabilizacao"));
        suite->database().execute(
            QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                           "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                           "VALUES (1, SYSDATE, 10, 'NF', '123', 'Conta contábil inexistente')"));
        // A factory that returns a null printer stands for a machine that has none.
        report::setDefaultPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        const auto restore = qScopeGuard([this] {
            report::setDefaultPrinterFactory({});
            suite->database().execute(QStringLiteral("DELETE kelvo_fis.inconsistencia_contabilizacao"));
        });
        TF_ProcessarContabilizacaoInconsistencia w;
        w.show();
        ui::MessageResponder responder;
        QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
        // Exactly this one message, shown as a warning and not as an error.
        QCOMPARE(responder.texts(),
                 QStringList{
                     QStringLiteral("ATENÇÃO! Não há impressora instalada neste computador. O relatório não "
                                    "foi impresso; as inconsistências continuam na tela.")});
        QCOMPARE(responder.messages().first().icon, ui::MessageIcon::Warning);
        QVERIFY(w.isVisible());
        QCOMPARE(w.Q_Inconsistencia->rowCount(), 1);
    }
};

QTEST_MAIN(Form5Test)
#include "test_form5.moc"
