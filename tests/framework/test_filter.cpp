// The filter dialog as users reach it: "&Filtro" of a screen built on the browse template, criteria
// typed with keys into the dialog's panels, the list rewritten and reopened on a fresh suite database.

#include "entrygrid_fixture.h"
#include "entrygrid_subject.h"

#include "framework/C_FiltroGlobal2.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

struct Criterio
{
    QString conector; // empty: leave the default
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

const QString kNumerico = QStringLiteral("CODIGO_FUNCIONARIO");

// Looks through the whole subtree for a component with this object name and of type W. A missing
// one ends the run through qFatal, so callers use the result without a null check.
template <class W> W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QLatin1String(name));
    if (!w) qFatal("no component %s", name);
    return w;
}

// Picks an item of a drop-down list with keys.
void escolhe(QComboBox *combo, const QString &texto)
{
    // The list takes key presses only with the focus. Home makes the start known: Down only moves
    // towards the end, so an item above the current one would otherwise be missed. Each item
    // passed on the way is current for a moment. The count bounds the loop, so a text that is not
    // in the list stops on the last item without a failure here; the checks of the calling test
    // have to notice it.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != texto; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// The click matters as much as the keys: it takes the focus from the input used before, and that
// is when that input writes its value to the criterion. Text already present is not cleared, so
// this suits empty inputs.
void digita(QLineEdit *edit, const QString &texto)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, texto);
}

// The navigator inserts before the current panel, so the criteria are entered last first.
void preenche(QWidget *dialogo, const QList<Criterio> &criterios)
{
    // Criteria A and B are entered as B, then A before it, and stand as A, B. If the dialog opens
    // with a kept criterion as the current one, they go ahead of that one.
    for (auto c = criterios.crbegin(); c != criterios.crend(); ++c) {
        QTest::mouseClick(child<QToolButton>(dialogo, "nbInsert"), Qt::LeftButton);
        if (!c->conector.isEmpty()) escolhe(child<QComboBox>(dialogo, "DBComboBox3"), c->conector);
        escolhe(child<QComboBox>(dialogo, "DBComboBox1"), c->campo);
        // The operator has to be chosen before the values. The second input takes text only with
        // ENTRE, and a change of operator empties the values that the new one does not take.
        escolhe(child<QComboBox>(dialogo, "DBComboBox2"), c->operador);
        if (!c->valor1.isEmpty()) digita(child<QLineEdit>(dialogo, "DBEdit1"), c->valor1);
        if (!c->valor2.isEmpty()) digita(child<QLineEdit>(dialogo, "DBEdit2"), c->valor2);
    }
}

// Works on the filter dialog once the screen shows it, then confirms or cancels it.
void naAbertura(std::function<void(TF_FiltroGlobal2 &)> trabalho, bool confirma = true)
{
    // Call this before the click that opens the dialog. That click does not return until the
    // dialog closes, so the work has to wait in the event queue and run from the dialog's own
    // event loop. The work is captured by copy because naAbertura has returned by then.
    QTimer::singleShot(0, qApp, [trabalho, confirma] {
        auto *dialogo = qobject_cast<TF_FiltroGlobal2 *>(QApplication::activeModalWidget());
        if (!dialogo) {
            qWarning("the filter dialog is not open");
            return;
        }
        // A transient window counts as active with its parent: wait for the dialog itself.
        if (!QTest::qWaitFor([dialogo] { return QApplication::activeWindow() == dialogo; }))
            qWarning("the filter dialog did not become active");
        // A failing QCOMPARE inside the work returns from that function only. The button below is
        // still clicked, so the dialog closes and the test goes on; tests that must know the work
        // ran to its end set a flag as its last step.
        trabalho(*dialogo);
        QTest::mouseClick(child<QToolButton>(dialogo, confirma ? "B_OK1" : "B_Cancela1"), Qt::LeftButton);
    });
}

void filtra(QWidget *tela, const QList<Criterio> &criterios, bool confirma = true)
{
    // The work is queued first and the button clicked second. When the click returns the dialog is
    // closed, so callers can check the list and the messages at once.
    naAbertura([criterios](TF_FiltroGlobal2 &d) { preenche(&d, criterios); }, confirma);
    QTest::mouseClick(child<QToolButton>(tela, "B_Filtro"), Qt::LeftButton);
}

// Reads one column as texts in the order of the rows, so a comparison with the result checks the
// sorting too. A null value comes out as an empty text.
QStringList rows(const db::Query &q, const char *campo)
{
    QStringList out;
    const int column = q.fieldByName(QLatin1String(campo)).index();
    for (int r = 0; r < q.rowCount(); ++r)
        out << q.value(r, column).toString();
    return out;
}

QStringList codigos(const db::Query &q)
{
    return rows(q, "CODIGO_FUNCIONARIO");
}

// The statement with every parameter written as "?", and the values bound to them in order.
std::pair<QStringList, QVariantList> comLugares(db::Query &q)
{
    // The name must begin with a letter or underscore, so a colon before a digit, as in 12:30, is
    // no parameter. Writing "?" for the name keeps the expected statements free of the names the
    // filter gives its parameters.
    static const QRegularExpression parametro(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList linhas;
    QVariantList valores;
    for (QString linha : q.sql()) {
        // Values are collected in the order of the text, not of the parameter list, and before the
        // names are replaced. "BETWEEN :A AND :B" becomes "BETWEEN ? AND ?" with the value of A,
        // then that of B; a name used twice would give its value twice.
        for (const auto &m : parametro.globalMatch(linha))
            valores << q.param(m.captured(1)).value();
        linhas << linha.replace(parametro, QStringLiteral("?"));
    }
    return {linhas, valores};
}

QStringList comFiltro(const QStringList &condicoes)
{
    // The screen's third line, at index 2, is the WHERE marker: the conditions take its place and
    // the lines from index 3 on follow unchanged. A line added to the statement ahead of the
    // marker would shift every expectation built here.
    const QStringList sql = TF_Funcionarios::statement();
    return sql.mid(0, 2) + condicoes + sql.mid(3);
}

// Midnight of the day as a QDateTime, the type in which date criteria are expected to be bound.
// Used as an upper limit it is the very start of that day.
QVariant data(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

// The macro has to stand outside the unnamed namespace, at global scope. It lets QList<Criterio>
// serve as a column of the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(Criterio)

class FilterTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void criteriaBecomeBoundConditions_data();
    void criteriaBecomeBoundConditions();
    void refusedCriteriaLeaveTheList_data();
    void refusedCriteriaLeaveTheList();
    void noCriteriaRemovesTheFilter();
    void filteringTwiceStartsFromTheConfirmedCriteria();
    void closingTheScreenDropsTheCriteria();
    void callerParametersKeepTheirValues();
    void valueInputsFollowTheOperator();

private:
    TF_Funcionarios &showForm(const QStringList &statement = {});
    // Found by object name on the current form, so showForm() must have run first in the test.
    db::Query &mainTable() { return *form->findChild<db::Query *>(QStringLiteral("MainTable")); }
    // The criteria of the last filter that was applied, one row each. The dialog starts from them
    // the next time; a refused or cancelled dialog leaves them as they were.
    db::Query &kept() { return *form->findChild<db::Query *>(QStringLiteral("Q_Criterio_Filtro2")); }

    std::unique_ptr<SuiteFixture> fixture;
    std::unique_ptr<TF_Funcionarios> form;
    std::unique_ptr<ui::MessageResponder> messages;
};

// Qt Test calls init() before and cleanup() after every test function and every data row, so no
// row sees the statements, criteria or messages of another.
void FilterTest::init()
{
    fixture = std::make_unique<SuiteFixture>();
    messages = std::make_unique<ui::MessageResponder>();
}

void FilterTest::cleanup()
{
    // The form goes before the fixture, because its queries work on the database the fixture
    // provides.
    form.reset();
    fixture.reset();
    messages.reset();
}

// Builds a new form, replacing an earlier one, and waits until its window is active, which the key
// presses and the wait in naAbertura depend on. An empty statement keeps the form's own.
TF_Funcionarios &FilterTest::showForm(const QStringList &statement)
{
    form = std::make_unique<TF_Funcionarios>();
    // Set before show(), so that the window first appears with the replaced statement.
    if (!statement.isEmpty()) form->MainTable->setSql(statement);
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("the form did not become active");
    return *form;
}

void FilterTest::criteriaBecomeBoundConditions_data()
{
    // An empty statement stands for the form's own. "expected" is the complete statement with "?"
    // for the parameters, "values" are the bound values in the order of the text, and "codes" the
    // rows left, in list order.
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QList<Criterio>>("criteria");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("codes");

    const QString where = QStringLiteral("/* Clausula WHERE */");
    // The comparison is exact, blanks included: this line ends in one, and the first condition is
    // indented by two where later ones carry their connector.
    const QString whereLine = QStringLiteral("WHERE ");
    QTest::newRow("CONTENDO on a text column")
        << QStringList() << QList<Criterio>{{{}, "NOME", "CONTENDO", "SILVA", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" LIKE ?"}) << QVariantList{"%SILVA%"}
        << QStringList{"1", "6"};
    // The row above shows that SILVA alone gives 1 and 6, so 5 is there through the second
    // condition. The first condition is written without a connector.
    QTest::newRow("second criterion with OU")
        << QStringList()
        << QList<Criterio>{{{}, "NOME", "CONTENDO", "SILVA", {}}, {"OU", "FUNCAO", "IGUAL", "GERENTE", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" LIKE ?", "OR  \"FUNCAO\" = ?"})
        << QVariantList{"%SILVA%", "GERENTE"} << QStringList{"1", "5", "6"};
    QTest::newRow("second criterion with E")
        << QStringList()
        << QList<Criterio>{{{}, "NOME", "INICIADO", "CARLA", {}},
                           {"E", "FUNCAO", "DIFERENTE", "MECANICO", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" LIKE ?", "AND  \"FUNCAO\" <> ?"})
        << QVariantList{"CARLA%", "MECANICO"} << QStringList{"3"};
    QTest::newRow("ENTRE on a date column")
        << QStringList() << QList<Criterio>{{{}, "DATA_ADMISSAO", "ENTRE", "01/02/2020", "31/12/2020"}}
        << comFiltro({where, whereLine, "  \"DATA_ADMISSAO\" BETWEEN ? AND ?"})
        << QVariantList{data(2020, 2, 1), data(2020, 12, 31)} << QStringList{"1", "3"};
    // The blanks around the value are dropped, one-digit parts are accepted, and the day comes
    // first: 1/7/2019 is the first of July.
    QTest::newRow("MENOR IGUAL on a date column")
        << QStringList() << QList<Criterio>{{{}, "DATA_ADMISSAO", "MENOR IGUAL", " 1/7/2019 ", {}}}
        << comFiltro({where, whereLine, "  \"DATA_ADMISSAO\" <= ?"}) << QVariantList{data(2019, 7, 1)}
        << QStringList{"2", "5"};
    // The typed text reaches neither the statement nor the bound values. The blank after NULL is
    // part of the expected line.
    QTest::newRow("NULO ignores what is typed")
        << QStringList() << QList<Criterio>{{{}, "FUNCAO", "NULO", "xyz", {}}}
        << comFiltro({where, whereLine, "  \"FUNCAO\" IS NULL "}) << QVariantList{} << QStringList{"4"};
    // A list gets one parameter per element: "1, 3,5" gives three, without the blanks and bound as
    // doubles because the column is numeric.
    QTest::newRow("DENTRO with numbers")
        << QStringList() << QList<Criterio>{{{}, kNumerico, "DENTRO", "1, 3,5", {}}}
        << comFiltro({where, whereLine, "  \"CODIGO_FUNCIONARIO\" IN (?, ?, ?)"})
        << QVariantList{1.0, 3.0, 5.0} << QStringList{"1", "3", "5"};
    // The parentheses around the list are optional, and a doubled quote inside a text stands for
    // one: 'O''NEIL' is bound as O'NEIL. No row has that name, so only 1 and 4 remain.
    QTest::newRow("DENTRO with quoted texts")
        << QStringList()
        << QList<Criterio>{{{}, "NOME", "DENTRO", "('ANA SILVA', 'DIEGO ROCHA','O''NEIL')", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" IN (?, ?, ?)"})
        << QVariantList{"ANA SILVA", "DIEGO ROCHA", "O'NEIL"} << QStringList{"1", "4"};
    QTest::newRow("MAIOR on a number column")
        << QStringList() << QList<Criterio>{{{}, kNumerico, "MAIOR", "4", {}}}
        << comFiltro({where, whereLine, "  \"CODIGO_FUNCIONARIO\" > ?"}) << QVariantList{4.0}
        << QStringList{"5", "6"};
    QTest::newRow("FINALIZADO") << QStringList() << QList<Criterio>{{{}, "NOME", "FINALIZADO", "LIMA", {}}}
                                << comFiltro({where, whereLine, "  \"NOME\" LIKE ?"}) << QVariantList{"%LIMA"}
                                << QStringList{"5"};
    QTest::newRow("a value that looks like SQL is only a value")
        << QStringList() << QList<Criterio>{{{}, "NOME", "CONTENDO", "x' OR '1'='1", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" LIKE ?"}) << QVariantList{"%x' OR '1'='1%"}
        << QStringList{"5"};
    // Bound as one value, the text equals no name. Written into the statement it would read = 'x'
    // OR '1'='1', which is true for every row, so the empty result tells the two apart.
    QTest::newRow("IGUAL with a quote matches nothing")
        << QStringList() << QList<Criterio>{{{}, "NOME", "IGUAL", "x' OR '1'='1", {}}}
        << comFiltro({where, whereLine, "  \"NOME\" = ?"}) << QVariantList{"x' OR '1'='1"} << QStringList{};

    // With neither a WHERE nor an ORDER BY marker to go by, the conditions are expected after the
    // last line.
    const QStringList semMarcas{"SELECT f.codigo_funcionario, f.nome", "  FROM kelvo_rh.funcionario f"};
    QTest::newRow("a statement without markers")
        << semMarcas << QList<Criterio>{{{}, "NOME", "CONTENDO", "SILVA", {}}}
        << semMarcas + QStringList{where, whereLine, "  \"NOME\" LIKE ?"} << QVariantList{"%SILVA%"}
        << QStringList{"1", "6"};
}

void FilterTest::criteriaBecomeBoundConditions()
{
    QFETCH(QStringList, statement);
    QFETCH(QList<Criterio>, criteria);
    QFETCH(QStringList, expected);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, codes);
    showForm(statement);

    filtra(form.get(), criteria);
    // Checked first, so that a refused criterion fails with its message and not with a puzzling
    // difference in the statements.
    QCOMPARE(messages->texts(), QStringList());
    db::Query &q = mainTable();
    const auto [linhas, valores] = comLugares(q);
    QCOMPARE(linhas, expected);
    QCOMPARE(valores, values);
    QVERIFY(q.isActive());
    QCOMPARE(codigos(q), codes);
    QCOMPARE(kept().rowCount(), criteria.size()); // applied: kept for the next filter
}

void FilterTest::refusedCriteriaLeaveTheList_data()
{
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QList<Criterio>>("criteria");
    QTest::addColumn<QString>("message");

    // Compared character by character, the line feed before the carriage return included.
    const QString dataInvalida = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    const QString erro = QStringLiteral("Erro no Critério de Seleção!");
    // The shape DD/MM/AAAA is right but February has no day 31, so matching the pattern is not
    // enough.
    QTest::newRow("no such day") << QStringList()
                                 << QList<Criterio>{{{}, "DATA_ADMISSAO", "IGUAL", "31/02/2020", {}}}
                                 << dataInvalida;
    // CONTENDO on a date column still wants a date, and "2020" alone is none.
    QTest::newRow("LIKE on a date") << QStringList()
                                    << QList<Criterio>{{{}, "DATA_ADMISSAO", "CONTENDO", "2020", {}}}
                                    << dataInvalida;
    // The first date is valid; the second has the year first. One bad value refuses the whole
    // criterion.
    QTest::newRow("second date of ENTRE")
        << QStringList() << QList<Criterio>{{{}, "DATA_ADMISSAO", "ENTRE", "01/01/2020", "2020-12-31"}}
        << dataInvalida;
    QTest::newRow("no number") << QStringList() << QList<Criterio>{{{}, kNumerico, "MAIOR", "abc", {}}}
                               << erro;
    QTest::newRow("unterminated list text")
        << QStringList() << QList<Criterio>{{{}, "NOME", "DENTRO", "'ANA", {}}} << erro;
    QTest::newRow("empty list element")
        << QStringList() << QList<Criterio>{{{}, kNumerico, "DENTRO", "1,,2", {}}} << erro;
    // The statement keeps a WHERE of its own: the composed text is rejected by the database.
    QTest::newRow("rejected by the database")
        << QStringList{"SELECT f.codigo_funcionario, f.nome", "  FROM kelvo_rh.funcionario f",
                       "WHERE f.codigo_empresa = 1", "/* Clausula WHERE */"}
        << QList<Criterio>{{{}, "NOME", "IGUAL", "ANA SILVA", {}}} << erro;
}

void FilterTest::refusedCriteriaLeaveTheList()
{
    QFETCH(QStringList, statement);
    QFETCH(QList<Criterio>, criteria);
    QFETCH(QString, message);
    showForm(statement);
    db::Query &q = mainTable();
    // Taken while the list is unfiltered. After the refusal the same statement must be back and
    // open with as many rows, also in the data row where the composed statement gets as far as the
    // database and fails there.
    const QStringList before = q.sql();
    const int rowsBefore = q.rowCount();

    filtra(form.get(), criteria);
    // Exactly one message: a refusal reported twice would fail as well.
    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(messages->messages().first().icon, ui::MessageIcon::Error);
    QCOMPARE(q.sql(), before);
    QVERIFY(q.isActive());
    QCOMPARE(q.rowCount(), rowsBefore);
    QCOMPARE(kept().rowCount(), 0); // not applied: not kept
}

void FilterTest::noCriteriaRemovesTheFilter()
{
    showForm();
    filtra(form.get(), {{{}, "NOME", "CONTENDO", "SILVA", {}}});
    QCOMPARE(codigos(mainTable()), (QStringList{"1", "6"}));

    // Deletes the kept criterion, the only one, so the dialog is confirmed empty.
    naAbertura([](TF_FiltroGlobal2 &d) {
        QTest::mouseClick(child<QToolButton>(&d, "nbDelete"), Qt::LeftButton);
        QCOMPARE(d.Q_Criterio->rowCount(), 0);
    });
    QTest::mouseClick(form->B_Filtro, Qt::LeftButton);
    const QStringList sql = TF_Funcionarios::statement();
    // Besides the conditions, the marker line at index 2 is gone, which sets up the next step.
    QCOMPARE(mainTable().sql(), sql.mid(0, 2) + sql.mid(3)); // the order lines stay
    QCOMPARE(codigos(mainTable()).size(), 6);

    // Without a WHERE marker left, a new filter goes before the order lines.
    filtra(form.get(), {{{}, kNumerico, "MENOR", "3", {}}});
    QCOMPARE(comLugares(mainTable()).first,
             (sql.mid(0, 2) + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"CODIGO_FUNCIONARIO\" < ?"} +
              sql.mid(3)));
    QCOMPARE(codigos(mainTable()), (QStringList{"1", "2"}));
    QVERIFY(messages->texts().isEmpty());
}

void FilterTest::filteringTwiceStartsFromTheConfirmedCriteria()
{
    showForm();
    filtra(form.get(), {{{}, "NOME", "CONTENDO", "SILVA", {}}});
    const QStringList filtered = mainTable().sql();

    // Cancelled: the dialog showed the kept criterion; neither the list nor what is kept changes.
    bool seen = false;
    naAbertura(
        [&seen](TF_FiltroGlobal2 &d) {
            QCOMPARE(d.Q_Criterio->rowCount(), 1);
            QCOMPARE(child<QComboBox>(&d, "DBComboBox1")->currentText(), QStringLiteral("NOME"));
            QCOMPARE(child<QComboBox>(&d, "DBComboBox2")->currentText(), QStringLiteral("CONTENDO"));
            QCOMPARE(child<QLineEdit>(&d, "DBEdit1")->text(), QStringLiteral("SILVA"));
            // Adds a second criterion that the cancel has to throw away: the kept count stays at 1
            // and the list keeps its SQL.
            preenche(&d, {{{}, kNumerico, "IGUAL", "2", {}}});
            // Set last, so a failed check above leaves it false and the test function fails too.
            seen = true;
        },
        false);
    QTest::mouseClick(form->B_Filtro, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(mainTable().sql(), filtered);
    QCOMPARE(kept().rowCount(), 1);
    QVERIFY(form->F_FiltroGlobal2.isNull()); // released
    // No dialog may stay behind as a child of the form either, or each use of the button would add
    // one.
    QVERIFY(form->findChildren<TF_FiltroGlobal2 *>().isEmpty());

    // Confirmed with one more: both are kept, in order.
    naAbertura([](TF_FiltroGlobal2 &d) {
        QCOMPARE(d.Q_Criterio->rowCount(), 1);
        QTest::mouseClick(child<QToolButton>(&d, "nbInsert"), Qt::LeftButton);
        // The new criterion went before the kept one, which becomes the second, joined with OU.
        escolhe(child<QComboBox>(&d, "DBComboBox1"), QStringLiteral("FUNCAO"));
        // The operator is left alone: a new criterion starts with IGUAL, hence the expected
        // "FUNCAO" = ?.
        digita(child<QLineEdit>(&d, "DBEdit1"), QStringLiteral("GERENTE"));
        auto *grade = child<ui::DBCtrlGrid>(&d, "DBCtrlGrid1");
        // The drop-down lists work on the current criterion. Clicking panel 1, the second, makes
        // the kept one current, so OU lands there and not on the new one.
        QTest::mouseClick(grade, Qt::LeftButton, {}, grade->panelRect(1).center());
        escolhe(child<QComboBox>(&d, "DBComboBox3"), QStringLiteral("OU"));
    });
    QTest::mouseClick(form->B_Filtro, Qt::LeftButton);
    QCOMPARE(comLugares(mainTable()).first,
             comFiltro({"/* Clausula WHERE */", "WHERE ", "  \"FUNCAO\" = ?", "OR  \"NOME\" LIKE ?"}));
    QCOMPARE(codigos(mainTable()), (QStringList{"1", "5", "6"}));
    QCOMPARE(kept().rowCount(), 2);
    QCOMPARE(rows(kept(), "CAMPO"), (QStringList{"FUNCAO", "NOME"}));
    // The first criterion stores E as well, though the statement shows no connector before the
    // first condition.
    QCOMPARE(rows(kept(), "CONECTOR"), (QStringList{"E", "OU"}));
}

void FilterTest::closingTheScreenDropsTheCriteria()
{
    showForm();
    filtra(form.get(), {{{}, "NOME", "CONTENDO", "SILVA", {}}});
    QCOMPARE(kept().rowCount(), 1);
    // Leaving only hides the window. The same form object is shown again below, so the criteria
    // must be dropped on closing and not merely by destruction.
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The value -1 can only remain if the dialog never opened, which sets that case apart from the
    // expected 0.
    int criteria = -1;
    naAbertura([&criteria](TF_FiltroGlobal2 &d) { criteria = d.Q_Criterio->rowCount(); }, false);
    QTest::mouseClick(form->B_Filtro, Qt::LeftButton);
    QCOMPARE(criteria, 0);
}

void FilterTest::callerParametersKeepTheirValues()
{
    // The screen's own parameter sits inside the statement; the filter must leave its value alone.
    TF_Funcionarios &tela =
        showForm({"SELECT x.* FROM (SELECT f.codigo_funcionario, f.nome",
                  "  FROM kelvo_rh.funcionario f WHERE f.codigo_funcionario <= :ATE) x",
                  "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY x.codigo_funcionario DESC"});
    db::Query &q = mainTable();
    // Closed and reopened so that the list is read with the new value: up to code 5, which leaves
    // five of the six employees.
    q.close();
    q.param(QStringLiteral("ATE")).setValue(5);
    q.open();
    QCOMPARE(codigos(q).size(), 5);

    filtra(&tela, {{{}, "NOME", "CONTENDO", "A", {}}});
    // The statement's own ORDER BY survives the filter, hence the descending codes; all five names
    // contain an A.
    QCOMPARE(codigos(q), (QStringList{"5", "4", "3", "2", "1"}));
    filtra(&tela, {{{}, "NOME", "CONTENDO", "SILVA", {}}}); // a second, before the kept one
    QCOMPARE(q.param(QStringLiteral("ATE")).value().toInt(), 5);
    // SILVA matches 1 and 6, but 6 lies above ATE = 5, so only 1 is left. Losing the screen's
    // value would show here.
    QCOMPARE(codigos(q), (QStringList{"1"}));
    // ATE and one parameter for each of the two criteria; nothing is left over from the first
    // filter.
    QCOMPARE(q.params().count(), 3);
}

void FilterTest::valueInputsFollowTheOperator()
{
    showForm();
    bool done = false;
    naAbertura(
        [&done](TF_FiltroGlobal2 &d) {
            QLineEdit *valor1 = child<QLineEdit>(&d, "DBEdit1");
            QLineEdit *valor2 = child<QLineEdit>(&d, "DBEdit2");
            db::Query *q = d.Q_Criterio;
            // Reads the criterion's record and not the input, which tells when a typed value has
            // really been stored.
            const auto campo = [q](const char *name) {
                return q->fieldByName(QLatin1String(name)).asString();
            };
            QCOMPARE(d.windowTitle(), QStringLiteral("Filtro"));
            QCOMPARE(child<QComboBox>(&d, "DBComboBox2")->count(), 12);

            // A new criterion: E, IGUAL and the list's first column.
            QTest::mouseClick(child<QToolButton>(&d, "nbInsert"), Qt::LeftButton);
            QCOMPARE(campo("CONECTOR"), QStringLiteral("E"));
            QCOMPARE(campo("OPERADOR"), QStringLiteral("IGUAL"));
            QCOMPARE(campo("CAMPO"), kNumerico);

            digita(valor1, QStringLiteral("1"));
            // This click is what makes DBEdit1 store its "1"; the "9" itself is refused because
            // the operator is still IGUAL.
            digita(valor2, QStringLiteral("9"));            // only ENTRE takes a second value
            QCOMPARE(campo("VALOR1"), QStringLiteral("1")); // written on leaving
            QVERIFY(valor2->isReadOnly());
            QCOMPARE(valor2->cursor().shape(), Qt::ForbiddenCursor);
            QCOMPARE(valor2->text(), QString());

            escolhe(child<QComboBox>(&d, "DBComboBox2"), QStringLiteral("ENTRE"));
            digita(valor2, QStringLiteral("2"));
            QVERIFY(!valor2->isReadOnly());
            QCOMPARE(valor2->cursor().shape(), Qt::IBeamCursor);
            // Going from ENTRE to MAIOR empties the second value and keeps the first; NULO, chosen
            // next, empties that too.
            escolhe(child<QComboBox>(&d, "DBComboBox2"), QStringLiteral("MAIOR"));
            QCOMPARE(campo("VALOR1"), QStringLiteral("1"));
            QCOMPARE(campo("VALOR2"), QString());

            escolhe(child<QComboBox>(&d, "DBComboBox2"), QStringLiteral("NULO"));
            QCOMPARE(campo("VALOR1"), QString());
            digita(valor1, QStringLiteral("5"));
            QVERIFY(valor1->isReadOnly());
            QCOMPARE(valor1->cursor().shape(), Qt::ForbiddenCursor);
            QCOMPARE(valor1->text(), QString());

            // The panel grid: eight panels, a click on a drawn one makes its criterion current.
            auto *grade = child<ui::DBCtrlGrid>(&d, "DBCtrlGrid1");
            QCOMPARE(grade->rowCount(), 8);
            // The new criterion goes in at row 0 and pushes the NULO one to row 1. The click on
            // panel 1 must therefore bring NULO back into the operator list.
            QTest::mouseClick(child<QToolButton>(&d, "nbInsert"), Qt::LeftButton);
            QCOMPARE(q->rowCount(), 2);
            QCOMPARE(q->currentRow(), 0);
            QTest::mouseClick(grade, Qt::LeftButton, {}, grade->panelRect(1).center());
            QCOMPARE(q->currentRow(), 1);
            QCOMPARE(child<QComboBox>(&d, "DBComboBox2")->currentText(), QStringLiteral("NULO"));
            done = true;
        },
        false);
    QTest::mouseClick(form->B_Filtro, Qt::LeftButton);
    QVERIFY(done);
    QCOMPARE(kept().rowCount(), 0);
}

QTEST_MAIN(FilterTest)
#include "test_filter.moc"
