// The small window of the suite and the accounting inconsistency window built on it.
#include "framework/C_Form5.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/ui/DataGrid.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"
#include "suitedb/SuiteDb.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <sqlite3.h>

namespace {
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
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;

private slots:
    void initTestCase()
    {
        suitedb::installRoutines();
        const QString path = dir.filePath(QStringLiteral("suite.db"));
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        suitedb::createSchema(raw);
        suitedb::exec(raw, "INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Teste')");
        sqlite3_close(raw);
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});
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
        QTest::keyClick(w.memo, Qt::Key_Return);
        QTest::keyClicks(w.memo, QStringLiteral("b"));
        QCOMPARE(w.memo->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(w.memo->hasFocus());
        QTest::keyClick(w.second, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void sairClosesAModalWindow()
    {
        SmallWindow w;
        QTimer::singleShot(0, &w, [&] { w.findChild<QToolButton *>(QStringLiteral("B_Sair"))->click(); });
        w.showModal();
        QVERIFY(!w.isVisible());
    }

    void inconsistencyWindowListsRowsWithATotal()
    {
        db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        database->execute(QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                                         "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                         "VALUES (1, SYSDATE, 10, 'NF', '123', 'Conta contábil inexistente')"));
        database->execute(QStringLiteral("INSERT INTO kelvo_fis.inconsistencia_contabilizacao "
                                         "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                         "VALUES (1, SYSDATE - 1, 11, 'CT', '456', 'Centro de custo bloqueado')"));
        TF_ProcessarContabilizacaoInconsistencia w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(w.Q_Inconsistencia->rowCount(), 2);
        QCOMPARE(w.cxGrid1->footerText(0), QStringLiteral("Total:2"));
        QCOMPARE(w.cxGrid1->column(3).caption, QStringLiteral("Espécie"));
        QCOMPARE(w.sEmpresaContabil, QStringLiteral("TRANSPORTES TESTE"));
        QCOMPARE(w.sPeriodoContabil, QStringLiteral("15/12/2026 a 15/12/2026"));
        QVERIFY(!w.B_Imprime->isEnabled());
        w.Q_Inconsistencia->first();
        QCOMPARE(w.Q_Inconsistencia->fieldByName(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("456"));
        w.show();
        QVERIFY(!w.grab().isNull());
        db::ServerClock::setFixed({});
    }
};

QTEST_MAIN(Form5Test)
#include "test_form5.moc"
