// The service order workbench opened through the library's entry points: list and filters, colours,
// marks, new orders and their save validations, deletion, the closing buttons' modes.
#include "BrowserFixture.h"

#include "editing/U_OrdemServicoDetalhe.h"
#include "framework/NumEdit.h"
#include "platform/db/Connection.h"
#include "platform/ui/GridFilterModel.h"

#include "platform/ui/DateEdit.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <sqlite3.h>

namespace {

const QString kEquipamento = QStringLiteral("CODIGO_EQUIPAMENTO");

using Fill = std::function<void(db::Query &)>;

// Searches the query's rows for the order number and asks the grid's model for the text colour of
// column 2 in that row. The result is an invalid QColor in two cases: the order is not listed, or
// its row is the focused one, which gets no status colour. Move the focus to another order before
// reading a colour.
QColor corDaLinha(TF_OrdemServico *form, int number)
{
    // The column is looked up by field name, so the search does not depend on the order of the
    // SELECT's columns.
    const int column = form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
    for (int row = 0; row < form->MainTable->rowCount(); ++row)
        if (form->MainTable->value(row, column).toInt() == number)
            return form->cxGridOrdemServicoDBTV->queryModel()->cellStyle(row, 2, row).textColor;
    return {};
}

} // namespace

// Drives the workbench as a user would. init() opens a fresh fixture and screen for each test and
// each data row, and the test then clicks, types or changes the database behind the screen.
// Results are read from the grid, from the current record of MainTable and from the stored rows.
// Work inside a modal window goes in a callback given to noEditor() or whenModal() before the
// click that opens the window. A MessageResponder on the stack answers and records the messages of
// its scope.
class BrowserTest : public QObject
{
    Q_OBJECT
    BrowserFixture fixture;
    // Set by init() from fixture.show() and cleared by cleanup(). A test that closes and reopens
    // the fixture has to assign it again, because the old pointer belongs to the closed screen.
    TF_OrdemServico *form = nullptr;

    // The list is read inside the click, so callers can compare its rows on the next line. click()
    // does nothing on a disabled button.
    void refresh() { form->B_Localiza->click(); }
    // A control of the screen, by its name.
    template <class T = QWidget> T *controle(const char *nome) const
    {
        // findChild() gives null unless a child has both this object name and a type matching T,
        // so T must be the control's class or a base of it. The default QWidget is enough for
        // setting the focus.
        return form->findChild<T *>(QLatin1String(nome));
    }
    // A key typed as the user types it: to whatever control has the focus.
    void tecla(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the native window rather than to a chosen widget, so Qt routes it by
        // focus and shortcuts. That is what lets the tests notice a focus left in the wrong place.
        // The form must be on screen by then, as windowHandle() is null before.
        QTest::keyClick(form->windowHandle(), Qt::Key(key), modifiers);
    }
    // Reads the order number from MainTable's current record, which moves with the focused row of
    // the grid. The arrow key tests rely on that link.
    qint64 ordemFocada() const
    {
        return form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
    }
    // The table view inside the grid is the widget that takes the keyboard focus, so focus
    // comparisons need it and not the DataGrid around it.
    QWidget *lista() const { return controle<ui::DataGrid>("cxGridOrdemServicoDBTV")->tableView(); }

private slots:
    // Qt Test calls this before every test function and again for every data row, so changes to
    // the data made by one row do not reach the next.
    void init()
    {
        fixture.open();
        form = fixture.show();
        QVERIFY(form);
        // Focus and key events depend on the window being active. Without this wait, the tests
        // that compare QApplication::focusWidget() could run before the window system has
        // activated the form.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Qt Test runs this after a failed test too, so the fixture is closed whichever check ended
    // the test.
    void cleanup()
    {
        fixture.close();
        form = nullptr;
    }

    void showsTodaysOrdersOfTheCurrentCompanyNewestFirstInTheirColours()
    {
        QCOMPARE(form->cbEmpresas->currentData().toInt(), 1);
        QCOMPARE(form->cbEmpresas->currentText(), QStringLiteral("( 01) Transportes São João Ltda."));
        // Today is asked of the database, whose date decides which orders fall in the period, and
        // not of the machine's clock.
        QCOMPARE(form->edtDataIni->date(),
                 fixture.value(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL")).toDate());
        QCOMPARE(form->edtDataFim->date(), form->edtDataIni->date());
        // The outer parentheses keep the commas of the braced list from being read as further
        // macro arguments. The same form recurs below wherever a list has more than one element.
        QCOMPARE(shownNumbers(form), (QList<int>{4, 3, 2, 1}));
        // The footer of column 2 counts the listed orders.
        QCOMPARE(form->cxGridOrdemServicoDBTV->footerText(2), QStringLiteral("4"));
        // The focused row keeps the selection colours; every other row takes its status colour.
        QVERIFY(focusOrder(form, 4));
        // Orders 3, 2 and 1 are pre-closed, open and new, shown in purple, blue and red.
        QCOMPARE(corDaLinha(form, 3), QColor(128, 0, 128));
        QCOMPARE(corDaLinha(form, 2), QColor(0, 0, 255));
        QCOMPARE(corDaLinha(form, 1), QColor(255, 0, 0));
        // Order 4 has the focus here, so it reports no colour of its own. Its green as a closed
        // order can be read only after the focus moves to order 1.
        QVERIFY(!corDaLinha(form, 4).isValid());
        QVERIFY(focusOrder(form, 1));
        QCOMPARE(corDaLinha(form, 4), QColor(0, 128, 0));
        // The status column exists in the grid but stays hidden: the user sees the status through
        // the row colour.
        QVERIFY(!form->cxGridOrdemServicoDBTV->isColumnVisible(
            form->cxGridOrdemServicoDBTV->columnByName("SITUACAO")));
    }

    // Requested services leave an order new: only a bulletin item opens it. Any service type other
    // than 'I', none included, reads as external.
    void statusAndServiceTypeAsTheListReadsThem_data()
    {
        // tipo is stored in order 1, servicos says whether the order also gets requested services,
        // and descricao is the text the list must give for the type.
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<bool>("servicos");
        QTest::addColumn<QString>("descricao");
        QTest::newRow("internal, with requested services")
            << QVariant(QStringLiteral("I")) << true << "Interno";
        QTest::newRow("external") << QVariant(QStringLiteral("E")) << false << "Externo";
        // A default QVariant is null, so the UPDATE stores NULL as the service type.
        QTest::newRow("no service type") << QVariant() << true << "Externo";
        QTest::newRow("unknown service type") << QVariant(QStringLiteral("X")) << false << "Externo";
    }

    // Changes order 1 in the database, reads the list again and checks its status three ways: by
    // the SITUACAO field, by the row colour and by the status check boxes.
    void statusAndServiceTypeAsTheListReadsThem()
    {
        QFETCH(QVariant, tipo);
        QFETCH(bool, servicos);
        QFETCH(QString, descricao);
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET tipo_servico = :1 "
                                   "WHERE sequencial_ordem_servico = 1"),
                    {tipo});
        // The plan and its item of type 'S' belong to order 1 and must be stored before the
        // refresh that reads the status.
        if (servicos) {
            fixture.plan(11, 1, 1);
            fixture.item(12, 1, 2, QStringLiteral("S"), QVariant(), QStringLiteral("lavar o chassi"));
        }
        refresh();
        QVERIFY(focusOrder(form, 1));
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("N"));
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO")).asString(),
                 descricao);
        // Order 1 had the focus for reading its fields. It must lose it before its status colour
        // can be read.
        QVERIFY(focusOrder(form, 4));
        QCOMPARE(corDaLinha(form, 1), QColor(255, 0, 0));
        // Among the new orders only, with the other statuses left out.
        for (QCheckBox *status : {form->ckbAbertas, form->ckbPreEncerradas, form->ckbEncerradas})
            status->setChecked(false);
        refresh();
        QCOMPARE(shownNumbers(form), QList<int>{1});
    }

    // Each setup text is a kind and an argument parted by a colon, which filters() takes apart.
    // The expected list is in display order, newest first, and counts the extra orders that
    // filters() adds for that kind.
    void filters_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<int>>("expected");
        // An empty argument unchecks all four status boxes, and the list is then empty: no status
        // chosen does not mean every status.
        QTest::newRow("no status") << "status:" << QList<int>{};
        QTest::newRow("new and closed") << "status:NE" << QList<int>{4, 1};
        QTest::newRow("period off") << "period:off" << QList<int>{5, 4, 3, 2, 1};
        QTest::newRow("yesterday only") << "period:-1" << QList<int>{5};
        // Order 8 opens at 23:59:59 today and is listed, while order 9 opens at the next midnight
        // and is not.
        QTest::newRow("end date through 23:59:59") << "late" << QList<int>{8, 4, 3, 2, 1};
        QTest::newRow("no opening date, period on") << "undated:on" << QList<int>{4, 3, 2, 1};
        QTest::newRow("no opening date, period off") << "undated:off" << QList<int>{10, 5, 4, 3, 2, 1};
        // Order 7 appears here because the equipment rows keep it. It is the one order on
        // equipment 102, as the next row shows.
        QTest::newRow("equipment 0 lists all") << "equipment:0" << QList<int>{7, 4, 3, 2, 1};
        QTest::newRow("one equipment") << "equipment:102" << QList<int>{7};
        QTest::newRow("unknown equipment") << "equipment:999" << QList<int>{};
        // Order 7 is also present in this case but belongs to company 1, so order 6 stands alone.
        QTest::newRow("other company") << "company:2" << QList<int>{6};
    }

    // Adds order 7 on equipment 102, applies one filter and compares the list after a refresh. The
    // kinds that do not need order 7 delete it again, so their expected lists hold the fixture's
    // own orders and those the branch adds.
    void filters()
    {
        QFETCH(QString, setup);
        QFETCH(QList<int>, expected);
        ui::MessageResponder responder;
        fixture.order(7, 1, fixture.today(0.1), QStringLiteral("NULL"), QStringLiteral("NULL"), 102);
        // For "period:-1" this gives the kind "period" and the argument "-1". "late" has no colon,
        // so its argument is empty.
        const QString what = setup.section(QLatin1Char(':'), 0, 0);
        const QString arg = setup.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("status")) {
            // Each letter stands for one box: N new, A open, P pre-closed, E closed. "NE" checks
            // the first and the last, which leaves orders 4 and 1.
            form->ckbNovas->setChecked(arg.contains(QLatin1Char('N')));
            form->ckbAbertas->setChecked(arg.contains(QLatin1Char('A')));
            form->ckbPreEncerradas->setChecked(arg.contains(QLatin1Char('P')));
            form->ckbEncerradas->setChecked(arg.contains(QLatin1Char('E')));
            fixture.sql(QStringLiteral("DELETE kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"));
        } else if (what == QLatin1String("period")) {
            if (arg == QLatin1String("off")) {
                // The click lands near the left edge, on the box itself. The middle of a wide
                // check box can lie beyond its text, where a click does not toggle it.
                QTest::mouseClick(form->chkPeriodo, Qt::LeftButton, {},
                                  QPoint(5, form->chkPeriodo->height() / 2));
                QVERIFY(!form->edtDataIni->isEnabled() && !form->edtDataFim->isEnabled());
                QCOMPARE(shownNumbers(form), (QList<int>{4, 3, 2, 1})); // nothing changes before the refresh
            } else {
                // Whatever the argument, other than "off", both dates go back one day. The start
                // moves first, so the period is at no moment one that ends before it begins.
                form->edtDataIni->setDate(form->edtDataIni->date().addDays(-1));
                form->edtDataFim->setDate(form->edtDataFim->date().addDays(-1));
            }
            fixture.sql(QStringLiteral("DELETE kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"));
        } else if (what == QLatin1String("late")) {
            fixture.sql(QStringLiteral("DELETE kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"));
            // A day is 1 in this date arithmetic and has 86400 seconds, so adding 86399 / 86400 to
            // midnight gives 23:59:59. Order 9 gets a whole day and falls on the next midnight.
            fixture.order(8, 1, QStringLiteral("(TRUNC(SYSDATE) + 86399 / 86400)"));
            fixture.order(9, 1, QStringLiteral("(TRUNC(SYSDATE) + 1)"));
        } else if (what == QLatin1String("undated")) {
            // An order without an opening date has no period: only a list without one shows it.
            fixture.sql(QStringLiteral("DELETE kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"));
            fixture.order(10, 1, QStringLiteral("NULL"));
            // With "on" nothing is touched, as the screen opens with the period checked.
            if (arg == QLatin1String("off")) form->chkPeriodo->setChecked(false);
        } else if (what == QLatin1String("equipment")) {
            // The old code is selected so that the typed digits replace it instead of being added
            // to it.
            form->edtPlaca->setFocus();
            form->edtPlaca->selectAll();
            QTest::keyClicks(form->edtPlaca, arg);
            form->cbEmpresas->setFocus(); // leaving the field checks the code
            const QString label =
                arg == QLatin1String("102")
                    ? fixture
                          .value(QStringLiteral(
                              "SELECT SUBSTR(kelvo_fro.descricao_equipamento(102),01,30) FROM DUAL"))
                          .toString()
                    : QStringLiteral("<Todos>");
            QCOMPARE(form->lblPlaca->text(), label);
            QCOMPARE(responder.texts(),
                     arg == QLatin1String("999")
                         ? QStringList{QStringLiteral("Veículo inválido ou não Cadastrado.")}
                         : QStringList{});
        } else if (what == QLatin1String("company")) {
            // The entry is found by the company code kept as its data, not by its position in the
            // drop-down.
            form->cbEmpresas->setCurrentIndex(form->cbEmpresas->findData(2));
        }
        refresh();
        QCOMPARE(shownNumbers(form), expected);
    }

    // The period's dates take digits after a click or Ctrl+A, with no section to choose first; a day
    // that does not exist is refused at the refresh, not turned into another one.
    void periodDatesTakeDigitsAndAnImpossibleDayIsRefused()
    {
        // The keys go to the line edit inside the date control, since that is where the user
        // types.
        QLineEdit *inicio = form->edtDataIni->lineEdit();
        const QDate hoje = form->edtDataIni->date();
        // The click falls at the far left of the text. Typing after it must replace the whole
        // date, not just the day section under the pointer.
        QTest::mouseClick(inicio, Qt::LeftButton, {}, QPoint(2, inicio->height() / 2));
        // Only the eight digits are typed. The control puts in the slashes, as the text compared
        // further down shows.
        QTest::keyClicks(inicio, hoje.addDays(-1).toString(QStringLiteral("ddMMyyyy")));
        QCOMPARE(form->edtDataIni->date(), hoje.addDays(-1));
        refresh();
        // The period now runs from yesterday to today, which adds order 5 to today's four.
        QCOMPARE(shownNumbers(form), (QList<int>{5, 4, 3, 2, 1}));

        QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(inicio, QStringLiteral("31022026"));
        // The text keeps the 31st of February as typed while date() turns invalid. This is how the
        // refresh can tell a wrong day from a valid one.
        QCOMPARE(inicio->text(), QStringLiteral("31/02/2026"));
        QVERIFY(!form->edtDataIni->date().isValid());
        // The responder must exist before the refresh, since it answers and records the message
        // shown during it.
        ui::MessageResponder responder;
        refresh();
        QCOMPARE(responder.texts(),
                 QStringList{
                     QStringLiteral("ATENÇÃO! A Data Inicial do Período é inválida. Por favor verifique.")});
        // A refused refresh changes neither side: the typed text stays to be corrected and the
        // rows of the last good refresh stay listed.
        QCOMPARE(inicio->text(), QStringLiteral("31/02/2026"));
        QCOMPARE(shownNumbers(form), (QList<int>{5, 4, 3, 2, 1}));
    }

    void ctrlLRefreshesTheList()
    {
        // The order goes straight into the database, so the list does not show it until it is read
        // again. That makes the effect of Ctrl+L visible.
        fixture.order(7, 1, fixture.today(0.9));
        QCOMPARE(shownNumbers(form), (QList<int>{4, 3, 2, 1}));
        QTest::keyClick(form, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(shownNumbers(form), (QList<int>{7, 4, 3, 2, 1}));
        // The Filtro1 action is neither visible nor bound to a key, and the filter and print
        // buttons are hidden, so none of them offers the user a second way in.
        QVERIFY(!form->Filtro1->isVisible() && form->Filtro1->shortcut().isEmpty());
        QVERIFY(form->B_Filtro->isHidden() && form->B_Print->isHidden());
    }

    // After a refresh, by the button, by its key or by Ctrl+L, the focus is in the list on its first
    // order, wherever it was before, and the arrows go on moving in the list.
    void keysGoOnInTheListAfterARefresh_data()
    {
        QTest::addColumn<int>("key"); // none: the button clicked
        QTest::addColumn<int>("modifiers");
        QTest::newRow("button") << 0 << 0;
        QTest::newRow("Alt+L") << int(Qt::Key_L) << int(Qt::AltModifier);
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier);
    }

    // Moves off the first row, takes the focus out of the list, refreshes in one of three ways and
    // then checks that the focus is back on the first row.
    void keysGoOnInTheListAfterARefresh()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QList<int> listed = shownNumbers(form);
        // The test uses the third listed order as its sign of a new reading, so it needs at least
        // three rows.
        QVERIFY(listed.size() >= 3);
        // QTRY_COMPARE lets the event loop run while it waits, as the focus may settle only after
        // the window is shown.
        QTRY_COMPARE(QApplication::focusWidget(), lista()); // as the screen opens
        tecla(Qt::Key_Down);
        QCOMPARE(ordemFocada(), listed.at(1));
        // The focus is taken elsewhere on purpose. Otherwise finding it in the list afterwards
        // would prove nothing about the refresh.
        controle("edtPlaca")->setFocus();
        // Changing the type of the third order leaves the numbers and their order alike but gives
        // the new reading something to show: row 2 must turn to "E".
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET tipo_servico = 'E' WHERE "
                                   "sequencial_ordem_servico = :1"),
                    {listed.at(2)});
        if (key)
            tecla(key, Qt::KeyboardModifiers(modifiers));
        else
            refresh();
        // Read again (the button's key animates a click, which lands a moment later).
        const int tipo = form->MainTable->fieldByName(QStringLiteral("TIPO_SERVICO")).index();
        // Waiting for the changed value ensures that the list was read again before the focus is
        // checked. Checking earlier could catch the state before the delayed click.
        QTRY_COMPARE(form->MainTable->value(2, tipo).toString(), QStringLiteral("E"));
        QCOMPARE(QApplication::focusWidget(), lista());
        QCOMPARE(ordemFocada(), listed.at(0));
        // Two steps down from row 0 reach row 2. If the refresh had kept the old position on row
        // 1, they would end one row lower.
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Down);
        QCOMPARE(ordemFocada(), listed.at(2));
    }

    // The company drop-down, reached by Tab from the list: Down chooses the next company and the list
    // shows that company's orders at once, never another company's than the one on view; the keys stay
    // on the drop-down. A refresh refused brings the company the list shows back.
    void choosingACompanyByKeysReadsTheListAgain()
    {
        QTRY_COMPARE(QApplication::focusWidget(), lista());
        const QList<int> primeira = shownNumbers(form);
        // Thirty Tabs are the limit, so a drop-down missing from the tab order ends in a failed
        // comparison and not in an endless loop.
        for (int i = 0; i < 30 && QApplication::focusWidget() != controle<QComboBox>("cbEmpresas"); ++i)
            tecla(Qt::Key_Tab);
        // QCOMPARE needs both sides to have the same type, hence the cast of the drop-down to
        // QWidget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(controle<QComboBox>("cbEmpresas")));
        tecla(Qt::Key_Down);
        QCOMPARE(controle<QComboBox>("cbEmpresas")->currentData().toInt(), 2);
        // No refresh is called here: changing the company by key must read the list by itself.
        QCOMPARE(shownNumbers(form), QList<int>{6});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(controle<QComboBox>("cbEmpresas")));
        tecla(Qt::Key_Up);
        QCOMPARE(controle<QComboBox>("cbEmpresas")->currentData().toInt(), 1);
        QCOMPARE(shownNumbers(form), primeira);

        // An impossible start date is left in the field so that the reading started by the next
        // change of company is refused.
        QLineEdit *inicio = controle<ui::DateEdit>("edtDataIni")->lineEdit();
        inicio->setFocus();
        QTest::keyClick(inicio, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(inicio, QStringLiteral("31022026"));
        controle<QComboBox>("cbEmpresas")->setFocus();
        ui::MessageResponder responder;
        tecla(Qt::Key_Down);
        QCOMPARE(responder.texts(),
                 QStringList{
                     QStringLiteral("ATENÇÃO! A Data Inicial do Período é inválida. Por favor verifique.")});
        // The refused change is undone in the drop-down: company 1 is chosen again, matching the
        // rows still listed.
        QCOMPARE(controle<QComboBox>("cbEmpresas")->currentData().toInt(), 1);
        QCOMPARE(shownNumbers(form), primeira);
        // A new order is the listed company's.
        QString empresaNova;
        // The callback runs while the editor is open and copies the company name of the new
        // record, which is gone once the editor closes without saving.
        noEditor([&](QWidget *) {
            empresaNova = form->MainTable->fieldByName(QStringLiteral("DESCRICAO_EMPRESA")).asString();
        });
        // Answering No discards the new order if closing the editor asks whether to save it.
        ui::MessageResponder no(answerNo);
        controle<QToolButton>("B_Novo")->click();
        QCOMPARE(empresaNova, controle<QComboBox>("cbEmpresas")->currentText());
    }

    // Space marks and unmarks the focused row whatever cell of it is focused, and the focused cell
    // shows: framed while the list has the focus, and the mark of the focused row tells marked from
    // unmarked.
    void spaceMarksTheFocusedRowFromAnyColumn()
    {
        ui::DataGrid *grid = controle<ui::DataGrid>("cxGridOrdemServicoDBTV");
        QTableView *view = grid->tableView();
        QTRY_COMPARE(QApplication::focusWidget(), lista());
        QVERIFY(focusOrder(form, 3));
        const int nome = grid->columnByName(QStringLiteral("NOME_MOTORISTA"));
        // The focus starts on the driver's name, far from the idea of a mark cell, to show that
        // Space works on the row and not on the focused cell.
        grid->setFocusedColumn(nome);
        const QModelIndex celula = view->currentIndex();
        QCOMPARE(celula.column(), nome);
        // Gives the pixels of one cell after a forced repaint, so that two pictures can be
        // compared before and after a key.
        const auto imagem = [&](const QModelIndex &index) {
            view->viewport()->repaint();
            return view->viewport()->grab(view->visualRect(index)).toImage();
        };
        // Column 0 holds the marks. Its picture while unmarked is the reference for the two
        // comparisons below.
        const QModelIndex marca = view->model()->index(celula.row(), 0);
        const QImage desmarcada = imagem(marca);
        // The dots of a frame along the cell's top, in the row's text colour over the selection.
        const auto moldura = [&](const QImage &celulaVista) {
            int pontos = 0;
            for (int x = 1; x < celulaVista.width() - 1; ++x)
                pontos += celulaVista.pixelColor(x, 1) == grid->selectionText();
            return pontos;
        };
        // The frame is dotted, so not every pixel matches. A quarter of the width is the
        // threshold: a cell 200 wide must show more than 50 dots, which stray pixels of text would
        // hardly reach.
        QVERIFY(moldura(imagem(celula)) > view->visualRect(celula).width() / 4);
        tecla(Qt::Key_Space);
        QCOMPARE(form->marcas()->sorted(), (QList<qint64>{3}));
        // Marking must not move the focused cell, or the next arrow key would start from somewhere
        // else.
        QCOMPARE(view->currentIndex(), celula);
        QVERIFY(imagem(marca) != desmarcada);
        // The second Space is pressed from the neighbouring cell and must remove the mark set from
        // the first one.
        tecla(Qt::Key_Left);
        tecla(Qt::Key_Space);
        QVERIFY(form->marcas()->isEmpty());
        // The mark cell must look exactly as it did at first. This holds because the frame is
        // drawn in the focused cell, which is a different one.
        QCOMPARE(imagem(marca), desmarcada);
        // Without the focus, no frame: the row shows in the selection colours only.
        QVERIFY(moldura(imagem(view->currentIndex())) > 0);
        controle("edtPlaca")->setFocus();
        QCOMPARE(moldura(imagem(view->currentIndex())), 0);
    }

    // Follows the marks through mark all, invert, unmark all and a refresh while a column filter
    // hides two orders. Hidden rows must stay as they were and the stored orders must not change.
    void marksTouchOnlyShownRowsAndNeverTheDatabase()
    {
        const QString before = fixture.allOrders();
        ui::DataGrid *grid = form->cxGridOrdemServicoDBTV;
        // The variable holds the column of the service type description, not the status column its
        // name suggests.
        const int situacao = grid->columnByName(QStringLiteral("DESCRICAO_TIPO_SERVICO"));
        // Hide orders 2 and 4 behind a column filter: order 2 is made external first.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET tipo_servico = 'E' WHERE "
                                   "sequencial_ordem_servico IN (2, 4)"));
        refresh();
        // This snapshot is taken after the test's own UPDATE, so a later difference could come
        // only from the marking.
        const QString afterSetup = fixture.allOrders();
        // The filter works in the grid alone: orders 2 and 4 leave the view but remain rows of
        // MainTable, which is why marks() still reports them.
        grid->setColumnFilter(situacao, ui::GridFilter::equalTo(QStringLiteral("Interno")));
        QCOMPARE(shownNumbers(form), (QList<int>{3, 1}));

        // What the check boxes show, by order.
        const auto marks = [&] {
            QMap<int, int> m;
            const int number =
                form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
            const ui::QueryModel *model = grid->queryModel();
            // Walks the rows of the query and not those of the view, so that a mark wrongly given
            // to a hidden order would be seen.
            for (int row = 0; row < form->MainTable->rowCount(); ++row)
                m[form->MainTable->value(row, number).toInt()] =
                    model->data(model->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
            return m;
        };
        form->btnMarcarTodos->click();
        QCOMPARE(marks(), (QMap<int, int>{{1, 1}, {2, 0}, {3, 1}, {4, 0}}));
        // As if each shown row was visited in turn: the focus ends on the last one.
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 1);
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
        // Marking left the focus on order 1. Moving it to 3 starts the inversion from another row,
        // so the result does not hang on the focus being last.
        QVERIFY(focusOrder(form, 3));
        form->btnInverterTodos->click();
        // Orders 1 and 3 were marked and lose their marks. Orders 2 and 4 stay at 0: had the
        // inversion reached hidden rows, they would now be 1.
        QCOMPARE(marks(), (QMap<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
        // This second inversion marks 1 and 3 again, so that unmark all has something to remove.
        form->btnInverterTodos->click();
        form->btnDesmarcarTodos->click();
        QCOMPARE(marks(), (QMap<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
        // Marks are set once more so that the refresh at the end has some to forget.
        form->btnMarcarTodos->click();
        // The flag must be down again once the button's pass over the rows is over.
        QVERIFY(!form->vSelecionandoRegistros);
        QCOMPARE(fixture.allOrders(), afterSetup);
        // A refresh forgets the marks.
        grid->clearFilters();
        refresh();
        QCOMPARE(marks(), (QMap<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
        // The setup changed two orders, and the snapshots must differ because of it. This shows
        // that allOrders() notices a changed order, without which the equality above would mean
        // little.
        QVERIFY(before != afterSetup);
    }

    // A mark is a choice for the print, not a change of the order: a row the save checks would refuse
    // is marked by a click and by Space all the same, stays unposted, and the print takes it.
    void aMarkIsNeverRefusedAndLeavesNothingPending()
    {
        // Employee 300 becomes inactive, which the save checks refuse for a requester, as
        // saveValidations() shows with employee 310.
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_rh.funcionario SET data_demissao = SYSDATE WHERE codigo_funcionario = 300"));
        const QString before = fixture.allOrders();
        ui::DataGrid *grid = form->cxGridOrdemServicoDBTV;
        QTableView *view = grid->tableView();
        ui::MessageResponder responder;
        QVERIFY(focusOrder(form, 2));
        // The view's row can differ from the query's when the grid sorts or filters, so the
        // current row is converted before its rectangle is asked for.
        const QRect celula = view->visualRect(
            view->model()->index(grid->shownRowForQueryRow(form->MainTable->currentRow()), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, celula.center());
        QVERIFY(form->marcas()->contains(2));
        QVERIFY(focusOrder(form, 3));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(form->marcas()->sorted(), (QList<qint64>{2, 3}));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
        // ordensMarcadas() is the list the print works from, and it must hold the same orders as
        // the marks.
        QCOMPARE(form->ordensMarcadas(), (QVector<qint64>{2, 3}));

        QStringList impressas;
        // The numbers handed to the report are read while the preview is open. Closing the preview
        // is what lets the click on the print button return.
        whenModal([&](QWidget *previa) {
            for (const auto &row :
                 fixture
                     .sql(QStringLiteral("SELECT numero FROM kelvo.clausula_in WHERE chave = 1 "
                                         "ORDER BY 1"))
                     .rows)
                impressas << row.at(0).toString();
            previa->close();
        });
        form->B_ImprimirOS->click();
        QCOMPARE(impressas, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture.allOrders(), before);
    }

    // Marking every order of a large list reads it to its end and changes nothing.
    void marksAHundredThousandOrders()
    {
        char *erro = nullptr;
        // The rows go in through the raw SQLite handle, under the table's SQLite name with two
        // underscores. The recursive query counts i from 1000 to 100999, which gives 100000 orders
        // in a single statement.
        sqlite3_exec(
            fixture.host->handle.get(),
            "INSERT INTO kelvo_fro__ordem_servico (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DATA_ABERTURA, "
            "DATA_DIGITACAO, TIPO_SERVICO, CODIGO_SOLICITANTE, CODIGO_EQUIPAMENTO, CODIGO_TIPO_MANUTENCAO, "
            "CODIGO_FUNCIONARIO, CODIGO_MOTORISTA, ID_PORTARIA, ULTIMO_ODOMETRO_HORIMETRO) "
            "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 100999) "
            "SELECT i, 1, 46000.5, 46000.5, 'I', 300, 101, 1, 301, 300, 9001, 28841 FROM n",
            nullptr, nullptr, &erro);
        // On failure the test shows SQLite's own error text.
        QVERIFY2(!erro, erro);
        // A count and a sum of the numbers stand in for the full snapshot used by the smaller
        // tests, which would be heavy with this many rows.
        const QString antes =
            fixture
                .value(QStringLiteral("SELECT COUNT(*) || '/' || SUM(sequencial_ordem_servico) "
                                      "FROM kelvo_fro.ordem_servico"))
                .toString();
        // With the period off, the opening date of the added orders does not matter.
        form->chkPeriodo->setChecked(false);
        refresh();
        ui::MessageResponder responder;
        form->btnMarcarTodos->click();
        // 100000 added orders and the fixture's five of company 1 make 100005. Order 6 is company
        // 2's and stays out.
        QCOMPARE(form->MainTable->rowCount(), 100005);
        QCOMPARE(form->marcas()->count(), 100005);
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
        // The focus ends on the last row shown, the oldest order.
        QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 1);
        // Every shown order is marked, so inverting must leave no mark at all.
        form->btnInverterTodos->click();
        QVERIFY(form->marcas()->isEmpty());
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT COUNT(*) || '/' || SUM(sequencial_ordem_servico) FROM "
                                           "kelvo_fro.ordem_servico"))
                     .toString(),
                 antes);
    }

    void newOrderTakesItsDefaultsAndIsStoredWithItsGatePassage()
    {
        // The value 30000 is given to the equipment so that it can be recognised later in the
        // stored order, next to its gate passage.
        fixture.sql(QStringLiteral("UPDATE kelvo_fro.equipamento SET ultimo_odometro_horimetro = 30000 WHERE "
                                   "codigo_equipamento = 101"));
        // A valid equipment in the filter starts the new order with it.
        form->edtPlaca->setValue(101);
        QVariantMap defaults;
        noEditor([&](QWidget *editor) {
            db::Query &q = *form->MainTable;
            // The defaults are copied before ordemValida() fills in the record, as its values
            // would overwrite what the screen proposed.
            for (const char *f :
                 {"SEQUENCIAL_ORDEM_SERVICO", "CODIGO_EMPRESA", "DESCRICAO_EMPRESA", "RAZAO_SOCIAL_EMPRESA",
                  "TIPO_SERVICO", "SELECIONADO", "CODIGO_EQUIPAMENTO", "DESCRICAO_EQUIPAMENTO"})
                defaults[QLatin1String(f)] = q.fieldByName(QLatin1String(f)).value();
            defaults[QStringLiteral("ABERTURA")] =
                q.fieldByName(QStringLiteral("DATA_ABERTURA")).asDateTime();
            ordemValida(q);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        ui::MessageResponder responder;
        form->B_Novo->click();
        QCOMPARE(responder.texts(), QStringList());
        // The fixture's orders end at 6, so the next number is 7.
        QCOMPARE(defaults.value("SEQUENCIAL_ORDEM_SERVICO").toInt(), 7);
        QCOMPARE(defaults.value("CODIGO_EMPRESA").toInt(), 1);
        QCOMPARE(defaults.value("DESCRICAO_EMPRESA").toString(),
                 QStringLiteral("( 01) Transportes São João Ltda."));
        QCOMPARE(defaults.value("RAZAO_SOCIAL_EMPRESA").toString(),
                 QStringLiteral("Transportes São João Ltda."));
        QCOMPARE(defaults.value("TIPO_SERVICO").toString(), QStringLiteral("I"));
        QCOMPARE(defaults.value("SELECIONADO").toInt(), 0);
        QCOMPARE(defaults.value("CODIGO_EQUIPAMENTO").toInt(), 101);
        QCOMPARE(
            defaults.value("DESCRICAO_EQUIPAMENTO").toString(),
            fixture
                .value(QStringLiteral("SELECT SUBSTR(kelvo_fro.descricao_equipamento(101),01,30) FROM DUAL"))
                .toString());
        // The opening date is compared with the database's time. Two minutes of tolerance cover
        // the time spent between opening the editor and this query.
        const QDateTime server = fixture.value(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime();
        QVERIFY(qAbs(defaults.value("ABERTURA").toDateTime().secsTo(server)) < 120);

        const db::ResultSet stored =
            fixture.sql(QStringLiteral("SELECT codigo_empresa, tipo_servico, codigo_equipamento, "
                                       "codigo_solicitante, codigo_tipo_manutencao, "
                                       "codigo_funcionario, codigo_motorista, id_portaria, "
                                       "ultimo_odometro_horimetro, data_pre_encerramento "
                                       "FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"));
        // Checked first because rows.at(0) below needs a row to exist.
        QCOMPARE(stored.rows.size(), 1);
        QStringList cells;
        for (const QVariant &v : stored.rows.at(0))
            cells << v.toString();
        // The values follow the order of the SELECT. The last one is empty because a NULL turns
        // into an empty string: a new order has no pre-closing date.
        QCOMPARE(cells, (QStringList{"1", "I", "101", "300", "1", "301", "300", "9001", "30000", ""}));
    }

    // Each row spoils a valid order in one place: prepare is SQL run before the editor opens,
    // while field and value are set in the new record. An empty field leaves the record valid, so
    // the fault lies in the prepared data.
    void saveValidations_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("messages");
        const QVariant null;
        QTest::newRow("no equipment")
            << QString() << kEquipamento << null
            << QStringList{"ATENÇÃO! É necessário informar o Equipamento. Por favor verifique."};
        QTest::newRow("equipment not in service")
            << "UPDATE kelvo_fro.equipamento SET condicao_equipamento = 'R' WHERE codigo_equipamento = 102"
            << kEquipamento << QVariant(102)
            << QStringList{"ATENÇÃO! Código Equipamento inválido. Por favor verifique."};
        QTest::newRow("equipment written off")
            << "UPDATE kelvo_fro.equipamento SET data_baixa = SYSDATE WHERE codigo_equipamento = 101"
            << kEquipamento << QVariant(101)
            << QStringList{"ATENÇÃO! Código Equipamento inválido. Por favor verifique."};
        QTest::newRow("no requester")
            << QString() << "CODIGO_SOLICITANTE" << null
            << QStringList{"ATENÇÃO! É necessário informar o Solicitante. Por favor verifique."};
        // Both rows on inactive staff share this statement. Employee 310 is not used by the
        // otherwise valid order, so just the field set to 310 is refused.
        const QString demitido = QStringLiteral(
            "UPDATE kelvo_rh.funcionario SET data_demissao = SYSDATE WHERE codigo_funcionario = 310");
        QTest::newRow("inactive requester")
            << demitido << "CODIGO_SOLICITANTE" << QVariant(310)
            << QStringList{"ATENÇÃO! Código Solicitante inválido. Por favor verifique."};
        QTest::newRow("no maintenance type")
            << QString() << "CODIGO_TIPO_MANUTENCAO" << null
            << QStringList{"ATENÇÃO! É necessário informar o Tipo Manutenção. Por favor verifique."};
        QTest::newRow("unknown maintenance type")
            << QString() << "CODIGO_TIPO_MANUTENCAO" << QVariant(99)
            << QStringList{"ATENÇÃO! Código Tipo Manutenção inválido. Por favor verifique."};
        QTest::newRow("no responsible")
            << QString() << "CODIGO_FUNCIONARIO" << null
            << QStringList{"ATENÇÃO! É necessário informar o Responsável Manutenção. Por favor verifique."};
        QTest::newRow("inactive responsible")
            << demitido << "CODIGO_FUNCIONARIO" << QVariant(310)
            << QStringList{"ATENÇÃO! Código Responsável Manutenção inválido. Por favor verifique."};
        QTest::newRow("no opening date")
            << QString() << "DATA_ABERTURA" << null
            << QStringList{"ATENÇÃO! É necessário informar a Data da Abertura. Por favor verifique."};
        // The gate checks give two messages, first the reason and then the refusal. An internal
        // service needs the equipment in the yard, and its passage has been written off here.
        QTest::newRow("internal service, equipment out of the yard")
            << "UPDATE kelvo_fro.portaria SET data_baixa = SYSDATE WHERE codigo_equipamento_principal = 101"
            << QString() << null
            << QStringList{"Equipamento não se encontra no pátio!",
                           "OPERAÇÃO NÃO PERMITIDA! Não existe movimento Entrada/Saída de Portaria para o "
                           "Veículo. Por "
                           "favor verifique."};
        QTest::newRow("external service, no passage at all")
            << "DELETE kelvo_fro.portaria WHERE codigo_equipamento_principal = 101"
            << "TIPO_SERVICO" << QVariant("E")
            << QStringList{"Não foi encontrado passagem na portaria deste equipamento, por favor verifique!",
                           "OPERAÇÃO NÃO PERMITIDA! Não existe movimento Entrada/Saída de Portaria para o "
                           "Veículo. Por "
                           "favor verifique."};
        // The new order takes its meter reading from the equipment, so clearing it there leaves
        // the order without one.
        QTest::newRow("no meter reading")
            << "UPDATE kelvo_fro.equipamento SET ultimo_odometro_horimetro = NULL WHERE codigo_equipamento = "
               "101"
            << QString() << null
            << QStringList{"ATENÇÃO! É necessário informar o Odômetro. Por favor verifique."};
    }

    // Tries to save one spoiled order per data row. The save must give the expected messages, keep
    // the editor open and store nothing.
    void saveValidations()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QStringList, messages);
        if (!prepare.isEmpty()) {
            // The yard's orders hold gate passages: free them first when the passages go.
            fixture.sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET id_portaria = NULL"));
            fixture.sql(prepare);
        }
        // Taken after the preparation, so that its changes do not count as changes made by the
        // save.
        const QString before = fixture.allOrders();
        bool stillOpen = false;
        noEditor([&](QWidget *editor) {
            // The values go straight into the record: no field of the editor holds the focus, so
            // only the save's own validation speaks.
            if (QWidget *campo = QApplication::focusWidget()) campo->clearFocus();
            ordemValida(*form->MainTable);
            // The order is made valid first and then spoiled in one field, so the messages can
            // come from that field alone.
            if (!field.isEmpty()) form->MainTable->fieldByName(field).setValue(value);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
            // Read right after the refused save: the editor must still be there for the user to
            // correct the order.
            stillOpen = editor->isVisible();
        });
        // Closing the editor with unsaved data asks whether to save. Answering No drops the order
        // instead of running the same checks again.
        ui::MessageResponder responder(answerNo);
        form->B_Novo->click();
        QVERIFY(stillOpen);
        QStringList shown = responder.texts();
        // That closing question is not part of the validation and is taken out before the
        // comparison.
        shown.removeAll(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        QCOMPARE(shown, messages);
        // Cases with two messages, those of the gate, begin with a warning, while a single message
        // is an error. The first recorded message is the validation's, as the question comes
        // later, on closing.
        QCOMPARE(responder.messages().first().icon,
                 messages.size() > 1 ? ui::MessageIcon::Warning : ui::MessageIcon::Error);
        QCOMPARE(fixture.allOrders(), before);
        QCOMPARE(form->MainTable->state(), db::Query::State::Browse);
        QCOMPARE(shownNumbers(form), (QList<int>{4, 3, 2, 1}));
    }

    void editRechecksTheEquipmentOnlyWhenItChanged()
    {
        // Both equipments are written off, so order 1 already holds one that a new order would be
        // refused.
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_fro.equipamento SET data_baixa = SYSDATE WHERE codigo_equipamento IN (101, 102)"));
        ui::MessageResponder responder(answerNo);
        QVERIFY(focusOrder(form, 1));
        noEditor([&](QWidget *editor) {
            // Only the requester changes. The save must go through although equipment 101 is no
            // longer valid.
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        form->B_Altera->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 302);

        QVERIFY(focusOrder(form, 1));
        noEditor([&](QWidget *editor) {
            // Now the equipment itself changes, to one also written off, and this time the check
            // must refuse it.
            form->MainTable->fieldByName(kEquipamento).setValue(102);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        form->B_Altera->click();
        // The responder serves both saves and was still empty after the first, so its first text
        // belongs to this one. value(0) gives an empty string if there is none, so the comparison
        // fails without a crash.
        QCOMPARE(responder.texts().value(0),
                 QStringLiteral("ATENÇÃO! Código Equipamento inválido. Por favor verifique."));
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_equipamento FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 1"))
                     .toInt(),
                 101);
    }

    // Two workstations draw the same number; the later save takes the next free one.
    void collidingNumberIsReplacedAndReported()
    {
        // A second connection to the same database file plays the other workstation.
        suitedb::Handle other = suitedb::open(fixture.host->path);
        noEditor([&](QWidget *editor) {
            ordemValida(*form->MainTable);
            form->MainTable->fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(302);
            // A failed comparison here returns from the callback alone, not from the test. Number
            // 7 must already be drawn when the editor opens for the collision to happen.
            QCOMPARE(form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 7);
            char *error = nullptr;
            // The other connection takes number 7 while the editor is open. This works only if the
            // open editor holds no write lock on the file, as SQLite would otherwise report it
            // busy.
            const int rc = sqlite3_exec(
                other.get(),
                "INSERT INTO kelvo_fro__ordem_servico (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA) "
                "VALUES (7, 2)",
                nullptr, nullptr, &error);
            QCOMPARE(rc, SQLITE_OK);
            sqlite3_free(error);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        ui::MessageResponder responder(answerNo);
        form->B_Novo->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "O número 7 já foi utilizado por outra Ordem de Serviço. A Ordem de Serviço foi "
                     "gravada com o número 8.")});
        // Number 7 must still be the other workstation's order, of company 2. The requester 302
        // then identifies the order saved here under number 8.
        QCOMPARE(
            fixture
                .value(QStringLiteral(
                    "SELECT codigo_empresa FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = 7"))
                .toInt(),
            2);
        QCOMPARE(fixture
                     .value(QStringLiteral("SELECT codigo_solicitante FROM kelvo_fro.ordem_servico WHERE "
                                           "sequencial_ordem_servico = 8"))
                     .toInt(),
                 302);
        // The fixture's six orders and the two added make eight, so neither save replaced or
        // doubled an order.
        QCOMPARE(fixture.value(QStringLiteral("SELECT COUNT(*) FROM kelvo_fro.ordem_servico")).toInt(), 8);
    }

    void deleteAsksAndRefusesPreClosedAndClosedOrders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("deleted");
        // These rows answer Yes, since the refusal comes after the question and would not be
        // reached with No.
        QTest::newRow("closed") << 4 << ui::mrYes << "Atenção! Não é Permitido Excluir uma Ordem Encerrada."
                                << false;
        QTest::newRow("pre-closed") << 3 << ui::mrYes
                                    << "Atenção! Não é Permitido Excluir uma Ordem Pré-Encerrada." << false;
        QTest::newRow("new, answered No") << 1 << ui::mrNo << QString() << false;
        QTest::newRow("new") << 1 << ui::mrYes << QString() << true;
    }

    void deleteAsksAndRefusesPreClosedAndClosedOrders()
    {
        QFETCH(int, order);
        QFETCH(int, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, deleted);
        QVERIFY(focusOrder(form, order));
        // A box with just an OK button is closed with OK. The other one, the question, gets the
        // answer of the data row.
        ui::MessageResponder responder([answer](const ui::RecordedMessage &m) {
            return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : answer;
        });
        form->B_Exclui->click();
        // The question comes first even for an order that cannot be deleted; the refusal follows
        // the Yes.
        QStringList expected{QStringLiteral("Deseja excluir registro?")};
        if (!refusal.isEmpty()) expected << refusal;
        QCOMPARE(responder.texts(), expected);
        if (!refusal.isEmpty()) QCOMPARE(responder.messages().last().icon, ui::MessageIcon::Warning);
        // The database and the list are both checked: an order must be gone from the two or
        // present in the two.
        QCOMPARE(fixture.orderRow(order).isEmpty(), deleted);
        QCOMPARE(shownNumbers(form).contains(order), !deleted);
    }

    // The two buttons switch between doing and undoing. Pre-closing can be undone until the order
    // is closed, closing needs a pre-closed order, and a closed one offers only the undoing of its
    // closing.
    void closingButtonsFollowTheFocusedOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("preCaption");
        QTest::addColumn<bool>("preEnabled");
        QTest::addColumn<QString>("encCaption");
        QTest::addColumn<bool>("encEnabled");
        QTest::newRow("new") << 1 << "P&ré-Encerramento" << true << "Encerrament&o" << false;
        QTest::newRow("open") << 2 << "P&ré-Encerramento" << true << "Encerrament&o" << false;
        QTest::newRow("pre-closed") << 3 << "Desfaz P&ré-Encerramento" << true << "Encerrament&o" << true;
        QTest::newRow("closed") << 4 << "P&ré-Encerramento" << false << "Desfaz Encerrament&o" << true;
    }

    void closingButtonsFollowTheFocusedOrder()
    {
        QFETCH(int, order);
        QFETCH(QString, preCaption);
        QFETCH(bool, preEnabled);
        QFETCH(QString, encCaption);
        QFETCH(bool, encEnabled);
        QVERIFY(focusOrder(form, order == 1 ? 2 : 1)); // a scroll onto the order, from another one
        QVERIFY(focusOrder(form, order));
        // Painting is forced so that the comparison does not depend on when the event loop would
        // have painted the list.
        form->cxGridOrdemServicoDBTV->tableView()->viewport()->repaint();
        QCOMPARE(form->B_PreEncerramento->text(), preCaption);
        QCOMPARE(form->B_PreEncerramento->isEnabled(), preEnabled);
        QCOMPARE(form->B_Encerramento->text(), encCaption);
        QCOMPARE(form->B_Encerramento->isEnabled(), encEnabled);
        QVERIFY(!form->B_PreEncerramento->toolTip().contains(QStringLiteral("Serviço não informado")));
        // The buttons grow to fit the longer caption: "Desfaz" adds 43 to both, from 116 to 159
        // and from 90 to 133.
        QCOMPARE(form->B_PreEncerramento->minimumWidth(),
                 preCaption.startsWith(QLatin1String("Desfaz")) ? 159 : 116);
        QCOMPARE(form->B_Encerramento->minimumWidth(),
                 encCaption.startsWith(QLatin1String("Desfaz")) ? 133 : 90);
    }

    // The service test asks the database when the focus moves onto an order or the list is read again,
    // never while the list paints: its answer changes with nothing a repaint sees.
    void serviceTestRunsWhenTheFocusMovesNotWhilePainting()
    {
        QTableView *view = form->cxGridOrdemServicoDBTV->tableView();
        QVERIFY(focusOrder(form, 1));
        // The counter is read just before the move, as focusing order 1 may have run statements of
        // its own.
        quint64 before = db::statementCount();
        QVERIFY(focusOrder(form, 2));
        // Exactly one statement is allowed for a move of the focus. A second query added to that
        // path would fail here.
        QCOMPARE(db::statementCount() - before, quint64(1));
        before = db::statementCount();
        view->viewport()->repaint();
        view->viewport()->repaint();
        QCOMPARE(db::statementCount() - before, quint64(0));
        QVERIFY(form->B_PreEncerramento->isEnabled());

        // An order only in the editor is not stored: both buttons go off and their hints say why, once.
        QString preHint, encHint;
        // Both start as true, so the final check also fails if the callback did not run.
        bool preEnabled = true, encEnabled = true;
        noEditor([&](QWidget *) {
            // Two paints show that the explanation is put into the hint once and not added again
            // with each paint.
            view->viewport()->repaint();
            view->viewport()->repaint();
            preHint = form->B_PreEncerramento->toolTip();
            encHint = form->B_Encerramento->toolTip();
            preEnabled = form->B_PreEncerramento->isEnabled();
            encEnabled = form->B_Encerramento->isEnabled();
        });
        ui::MessageResponder responder(answerNo);
        form->B_Novo->click();
        QCOMPARE(preHint,
                 QStringLiteral("Pré Encerramento da Ordem de Serviço Selecionada - Serviço não informado"));
        QCOMPARE(encHint,
                 QStringLiteral("Encerramento da Ordem de Serviço Selecionada - Serviço não informado"));
        QVERIFY(!preEnabled && !encEnabled);
    }

    // The equipment search opens over the screen that asked for it, and an error over the window it
    // concerns: neither in a corner nor at the screen's centre when the screen is elsewhere.
    void searchAndErrorOpenOverTheirWindow()
    {
        // As wide as the screen lets it, and low, at the top: its centre is well above the screen's.
        form->showNormal();
        // Leaving the maximised state first lets the new size take effect. The wait that follows
        // is needed because the window system may apply it later.
        form->setGeometry(0, 0, form->width(), 480);
        QTRY_COMPARE(form->geometry().height(), 480);
        const QPoint centro = form->frameGeometry().center();
        // A condition of the test itself: with the two centres closer than this, a window at the
        // screen's centre could pass for one over the form.
        QVERIFY((centro - form->screen()->availableGeometry().center()).manhattanLength() > 50);
        // Allows six pixels in all, across and down together: an offset of 3 and 3 passes, one of
        // 4 and 3 does not.
        const auto perto = [](const QPoint &a, const QPoint &b) { return (a - b).manhattanLength() <= 6; };

        QRect pesquisa;
        // The position is noted while the search is open, and closing it lets the click below
        // return.
        whenModal([&](QWidget *janela) {
            pesquisa = janela->frameGeometry();
            janela->close();
        });
        controle<QToolButton>("btnVeiculo")->click();
        QVERIFY2(perto(pesquisa.center(), centro), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(pesquisa.x())
                                                                  .arg(pesquisa.y())
                                                                  .arg(pesquisa.width())
                                                                  .arg(pesquisa.height())));

        // The list cannot be read: the refresh fails.
        fixture.sql(QStringLiteral("ALTER TABLE kelvo_fro__ordem_servico RENAME TO ordem_servico_fora"));
        // The guard gives the table its name back however the test ends, including a failed check
        // that returns early.
        const auto volta = qScopeGuard([this] {
            fixture.sql(QStringLiteral("ALTER TABLE ordem_servico_fora RENAME TO kelvo_fro__ordem_servico"));
        });
        QRect erro;
        // Waits for the window named F_Erro, so that another modal window is not measured by
        // mistake.
        whenModal(QStringLiteral("F_Erro"), [&](QWidget *janela) {
            erro = janela->frameGeometry();
            janela->close();
        });
        refresh();
        // A default QRect is invalid, so this fails if the error window did not appear.
        QVERIFY(erro.isValid());
        QVERIFY2(perto(erro.center(), centro),
                 qPrintable(QStringLiteral("%1,%2").arg(erro.x()).arg(erro.y())));
    }

    // A new order saved from the editor shows its closing buttons by its own state as soon as the list
    // paints again, not "Serviço não informado" until the user moves away and back.
    void aSavedNewOrderShowsItsClosingButtonsAtOnce()
    {
        QTableView *view = controle<ui::DataGrid>("cxGridOrdemServicoDBTV")->tableView();
        QString hintWhileOpen;
        noEditor([&](QWidget *editor) {
            view->viewport()->repaint();
            // Taken after a paint with the unsaved order open. It confirms that the buttons did
            // carry the explanation, which must then vanish by itself after the save.
            hintWhileOpen = controle<QToolButton>("B_PreEncerramento")->toolTip();
            ordemValida(*form->MainTable);
            editor->findChild<QToolButton *>(QStringLiteral("B_Grava"))->click();
        });
        ui::MessageResponder responder(answerNo);
        controle<QToolButton>("B_Novo")->click();
        QCOMPARE(responder.texts(), QStringList());
        // The focus stays on the order just saved. No move to another row takes place before the
        // buttons are checked.
        QCOMPARE(ordemFocada(), 7);
        QVERIFY(hintWhileOpen.endsWith(QStringLiteral(" - Serviço não informado")));
        view->viewport()->repaint();
        QVERIFY(controle<QToolButton>("B_PreEncerramento")->isEnabled());
        QCOMPARE(controle<QToolButton>("B_PreEncerramento")->text(), QStringLiteral("P&ré-Encerramento"));
        QCOMPARE(controle<QToolButton>("B_PreEncerramento")->toolTip(),
                 QStringLiteral("Pré Encerramento da Ordem de Serviço Selecionada"));
        QVERIFY(!controle<QToolButton>("B_Encerramento")->isEnabled());
        QCOMPARE(controle<QToolButton>("B_Encerramento")->toolTip(),
                 QStringLiteral("Encerramento da Ordem de Serviço Selecionada"));
        // form->focusWidget() gives the widget that holds the focus within this window, even while
        // the window is not the active one.
        QCOMPARE(form->focusWidget(), lista()); // the screen's focus, as it becomes active again
    }

    void withNoPermittedCompanyTheListStaysEmpty()
    {
        // init() has already opened the screen for the usual user, so it is closed before the
        // fixture is opened for another.
        fixture.close();
        fixture.open(QStringLiteral("NINGUEM"));
        // Made before show(), because the message appears while the screen opens.
        ui::MessageResponder responder;
        form = fixture.show();
        QCOMPARE(form->cbEmpresas->count(), 0);
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "ATENÇÃO! O usuário não tem permissão para nenhuma empresa. Por favor verifique.")});
        // Without a company there is nothing to list, and with no focused order both closing
        // buttons are off.
        QCOMPARE(form->MainTable->rowCount(), 0);
        QVERIFY(!form->B_PreEncerramento->isEnabled() && !form->B_Encerramento->isEnabled());
    }

    void aCompanyNotPermittedIsReplacedByTheFirstPermitted()
    {
        fixture.close();
        fixture.open(QStringLiteral("CONSULTA")); // companies 1 and 2
        // The session's current company is set to 4, which this user may not see. It has to happen
        // after open(), which creates the session, and before show(), when the screen chooses its
        // company.
        db::sqlite::session(fixture.host->handle.get()).packageState[QStringLiteral("PKG_KELVO.EMPRESA")] = 4;
        form = fixture.show();
        QCOMPARE(form->cbEmpresas->count(), 2);
        QCOMPARE(form->cbEmpresas->currentData().toInt(), 1);
        QCOMPARE(shownNumbers(form), (QList<int>{4, 3, 2, 1}));
    }
};

// Makes the application object and runs the private slots as tests. The moc file is included below
// because a class with Q_OBJECT defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(BrowserTest)
#include "test_browser.moc"
