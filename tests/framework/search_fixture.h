#pragma once

// A small suite database for the search dialogs, and a driver for a dialog while it runs modally.

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "suite_database.h"

#include <functional>
#include <memory>
#include <optional>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <utility>

namespace searchtest {

// Active employees 1..5 (6 was dismissed): code order is not name order, one name holds a quote and
// one holds an injection attempt as plain text. Equipment 10..12 in service (12 without plate), 13
// written off.
inline const char kRows[] = R"SQL(
INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'TRANSPORTES TESTE LTDA');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME) VALUES (1, 'EDUARDO LIMA');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME) VALUES (2, 'BRUNO SILVA');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME) VALUES (3, 'CARLOS O''NEIL');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME) VALUES (4, 'DIANA X'' OR ''1''=''1 SOUZA');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME) VALUES (5, 'ANA SILVA');
INSERT INTO kelvo_rh__funcionario (CODIGO_FUNCIONARIO, NOME, DATA_DEMISSAO) VALUES (6, 'FABIO SILVA', 45000);
INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, MARCA, MODELO)
    VALUES (10, 1, 'ABC1D23', 'VOLVO', 'FH 540');
INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, MARCA, MODELO)
    VALUES (11, 1, 'XYZ9K88', 'SCANIA', 'R 450');
INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, MARCA, MODELO)
    VALUES (12, 1, NULL, 'MERCEDES', 'ATEGO abc');
INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, MARCA, MODELO, DATA_BAIXA)
    VALUES (13, 1, 'QWE4R56', 'IVECO', 'DAILY', 45000);
)SQL";

// The statements as the workbench's forms pass them.
inline const QString kFuncionarios = QStringLiteral(
    "select fu.codigo_funcionario \"Código\", fu.nome \"Nome\" from kelvo_rh.v_funcionario_ativo fu"
    " order by fu.codigo_funcionario");
inline const QString kEquipamentos = QStringLiteral(
    "select e.codigo_equipamento \"Código\",\n"
    "       substr(kelvo_fro.descricao_equipamento(e.codigo_equipamento),01,30) \"Descrição\",\n"
    "       trim(e.numero_placa) \"Placa\"\n"
    "  from kelvo_fro.equipamento e\n"
    " where e.data_baixa is null and e.condicao_equipamento = 'P'\n"
    " order by e.codigo_equipamento");

// The suite database with the rows above, created by create().
class Database
{
public:
    void create() { m_suite.emplace(kRows); }
    void rejectUnknownQuotedNames() { m_suite->rejectUnknownQuotedNames(); }
    db::Database &database() { return m_suite->database(); }

private:
    std::optional<testsupport::SuiteDatabase> m_suite;
};

// Errors that reach the application's exception hook, recorded instead of shown: an unexpected one fails
// the test at cleanup instead of waiting on an error box.
class ErrorLog
{
public:
    void install()
    {
        ui::Application::instance().setExceptionHook(
            [this](QObject *, const std::exception &e) { m_texts << ui::Application::messageOf(e); });
    }
    QStringList take() { return std::exchange(m_texts, {}); }

private:
    QStringList m_texts;
};

// Values of one column of the query, row by row, as integers (codes) or texts.
inline QList<int> codes(const db::Query *query, int column = 0)
{
    QList<int> values;
    for (int r = 0; query->isActive() && r < query->rowCount(); ++r)
        values << query->value(r, column).toInt();
    return values;
}

inline QStringList texts(const db::Query *query, int column)
{
    QStringList values;
    for (int r = 0; query->isActive() && r < query->rowCount(); ++r)
        values << query->value(r, column).toString();
    return values;
}

// What a driven dialog left behind.
struct Run
{
    QVariant result;
    bool shown = false;          // the dialog came up
    bool closedByDriver = false; // it was no longer shown when the driver finished
};

// Calls `open` (which shows `dialog` modally) and runs `drive` inside the dialog's modal loop once the
// dialog is shown and active. A dialog still open after the driver is cancelled with Esc.
inline Run drive(QWidget *dialog, const std::function<QVariant()> &open, const std::function<void()> &driver)
{
    Run run;
    QTimer timer; // dies with this call, so it never fires after a dialog that did not open
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, dialog, [&] {
        if (!dialog->isVisible()) return;
        run.shown = true;
        if (!QTest::qWaitForWindowActive(dialog)) qWarning("the dialog did not become active");
        driver();
        run.closedByDriver = !dialog->isVisible();
        if (dialog->isVisible())
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
        if (dialog->isVisible()) dialog->close();
    });
    timer.start(0);
    run.result = open();
    return run;
}

// Presses a key where the focus is, as a user would.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

inline void clickTitle(ui::DataGrid *grid, int column)
{
    QHeaderView *header = grid->tableView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline QRect cellRect(ui::DataGrid *grid, int shownRow, int column)
{
    QTableView *view = grid->tableView();
    return view->visualRect(view->model()->index(shownRow, column));
}

// A double click as the mouse makes it: a click, then the second press that the system reports as a
// double click.
inline void doubleClick(ui::DataGrid *grid, int shownRow, int column)
{
    QWidget *viewport = grid->tableView()->viewport();
    const QPoint at = cellRect(grid, shownRow, column).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// What the test of each search dialog holds: the suite database, the error log, the answers to
// message boxes, and the dialog, made once by start() as the library makes it.
template <class Dialog> class DialogTest
{
protected:
    void start()
    {
        fixture.create();
        errors.install();
        dialog = ui::Application::instance().createForm<Dialog>();
    }
    template <class T> T *child(const char *name)
    {
        T *found = dialog->template findChild<T *>(QLatin1String(name));
        if (!found) qFatal("no child %s", name);
        return found;
    }
    ui::DataGrid *grid() { return child<ui::DataGrid>("DBGrid1"); }
    // The word typed as a user types it, over the one before.
    void typeWord(const QString &word)
    {
        auto *edit = child<QLineEdit>("Word_Search");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, word);
    }
    // Each case starts with an empty word searched in capitals.
    void clearWord()
    {
        child<QRadioButton>("RadioMaiuscula")->setChecked(true);
        child<QLineEdit>("Word_Search")->clear();
    }

    Database fixture;
    ErrorLog errors;
    ui::MessageResponder boxes; // no box may wait for a user
    Dialog *dialog = nullptr;   // owned by the application object, reused as the library does
};

} // namespace searchtest
