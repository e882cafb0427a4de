#pragma once

#include "../library/host_fixture.h"

#include "library/Library.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RowMarks.h"
#include "serviceorders/U_OrdemServico.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// A suite database without generated orders plus a handful of known ones, the workbench opened on it
// through the library's entry points as the host opens it, and helpers to look into the database.
//
// Known data (company 1, equipment 101 in the yard through gate entry 9001, driver 300):
//   order 1: today, new ('N'), no requested service
//   order 2: today, open ('A'), a bulletin item
//   order 3: today, pre-closed ('P'), plan 1
//   order 4: today, closed ('E'), plan 2, closing remarks
//   order 5: yesterday, new
//   order 6: today, company 2
// Their opening times are fractions of the time elapsed since midnight, so they are today and never
// ahead of the server clock, whenever the test runs.
struct BrowserFixture
{
    std::unique_ptr<HostFixture> host;
    db::Database *data = nullptr; // where the helpers below read and write

    // `language`: the LANGUAGE the host leaves for the library (0: none, Portuguese).
    void open(const QString &user = QStringLiteral("DEMO"), int language = 0)
    {
        library::load();
        host = std::make_unique<HostFixture>();
        host->open(0);
        db::sqlite::session(host->handle.get()).user = user;
        data = host->host.get();
        seed();
        if (language) host->leave(QStringLiteral("*BDE*LANGUAGE"), QString::number(language), 1);
        DBSync(nullptr, &host->session, nullptr);
    }

    // The same known data on another session's suite (a server), seeded through `suite`, and the
    // library given `session` as the host gives it.
    void openOn(HostSession &session, db::Database &suite)
    {
        library::load();
        data = &suite;
        seed();
        DBSync(nullptr, &session, nullptr);
    }

    // Opens the workbench as the host does (modeless) and returns it, shown and filled.
    TF_OrdemServico *show()
    {
        Ex_F_OrdemServico(nullptr, 0);
        TF_OrdemServico *form = F_OrdemServico.data();
        // A modeless window is shown at once; its show handler has run when show() returns.
        if (!form || !form->isVisible()) return nullptr;
        QApplication::setActiveWindow(form);
        return form;
    }

    void close()
    {
        delete F_OrdemServico.data();
        LibExit();
        library::unload();
        host.reset();
        data = nullptr;
    }

    void setUser(const QString &user) { db::sqlite::session(host->handle.get()).user = user; }

    // Runs a statement of the suite on the host's connection; :1, :2, ... take `values` in order.
    db::ResultSet sql(const QString &statement, const QVariantList &values = {})
    {
        return data->execute(statement, [&](const QString &name) -> QVariant {
            bool ok = false;
            const int index = name.toInt(&ok);
            return ok && index >= 1 && index <= values.size() ? values.at(index - 1) : QVariant();
        });
    }
    QVariant value(const QString &statement, const QVariantList &values = {})
    {
        const db::ResultSet r = sql(statement, values);
        return r.rows.isEmpty() ? QVariant() : r.rows.at(0).at(0);
    }
    // One order row as text, to tell whether anything of it changed.
    QString orderRow(int number)
    {
        const db::ResultSet r =
            sql(QStringLiteral("SELECT * FROM kelvo_fro.ordem_servico WHERE sequencial_ordem_servico = :1"),
                {number});
        QStringList cells;
        for (const auto &row : r.rows)
            for (const QVariant &v : row)
                cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }
    QString allOrders()
    {
        QStringList rows;
        for (const auto &row :
             sql(QStringLiteral("SELECT sequencial_ordem_servico FROM kelvo_fro.ordem_servico ORDER BY 1"))
                 .rows)
            rows << orderRow(row.at(0).toInt());
        return rows.join(QLatin1Char('\n'));
    }

    // An order of equipment 101 (driver 300, gate entry 9001). `abertura` is a date expression.
    void order(int number, int company, const QString &abertura, const QString &pre = QStringLiteral("NULL"),
               const QString &enc = QStringLiteral("NULL"), int equipment = 101)
    {
        sql(QStringLiteral(
                "INSERT INTO kelvo_fro.ordem_servico (sequencial_ordem_servico, codigo_empresa, "
                "data_abertura, "
                "data_digitacao, data_pre_encerramento, data_encerramento, tipo_servico, codigo_solicitante, "
                "codigo_equipamento, codigo_tipo_manutencao, codigo_funcionario, codigo_motorista, "
                "id_portaria, "
                "ultimo_odometro_horimetro) VALUES (:1, :2, %1, %1, %2, %3, 'I', 300, :3, 1, 301, 300, 9001, "
                "28841)")
                .arg(abertura, pre, enc),
            {number, company, equipment});
    }
    void plan(int item, int order, int plan)
    {
        sql(QStringLiteral(
                "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, sequencial_ordem_servico, "
                "numero_item, tipo, codigo_preventiva) VALUES (:1, :2, 1, 'P', :3)"),
            {item, order, plan});
    }

    // A requested service of an order: a plan item ('P') or a free-text one ('S').
    void item(int id, int order, int number, const QString &kind, const QVariant &plan,
              const QString &text = QString(), const QVariant &reading = QVariant())
    {
        sql(QStringLiteral(
                "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, sequencial_ordem_servico, "
                "numero_item, tipo, codigo_preventiva, servico, km_atual) VALUES (:1, :2, :3, :4, :5, :6, "
                ":7)"),
            {id, order, number, kind, plan, text.isEmpty() ? QVariant() : QVariant(text), reading});
    }
    // The items of an order as "id:number" in number order.
    QStringList items(int order)
    {
        QStringList out;
        for (const auto &row :
             sql(QStringLiteral("SELECT id_item_ordem_servico, numero_item FROM kelvo_fro.item_ordem_servico "
                                "WHERE sequencial_ordem_servico = :1 ORDER BY numero_item, 1"),
                 {order})
                 .rows)
            out << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
        return out;
    }
    // Maintenance plans of equipment 101 (and 102): 901 asks for no reading, 902 asks for one.
    void plans()
    {
        sql(QStringLiteral("INSERT INTO kelvo_fro.preventiva_tipo (codigo_preventiva, descricao, gatilho, "
                           "gatilho_automatico) "
                           "VALUES (901, 'REVISÃO DE FREIOS', 1, 0)"));
        sql(QStringLiteral("INSERT INTO kelvo_fro.preventiva_tipo (codigo_preventiva, descricao, gatilho, "
                           "gatilho_automatico) "
                           "VALUES (902, 'TROCA DE ÓLEO', 1, 1)"));
        for (int plan : {901, 902}) {
            sql(QStringLiteral("INSERT INTO kelvo_fro.preventiva_plano_modelo (id_preventiva_plano_modelo, "
                               "codigo_preventiva, "
                               "descricao) VALUES (:1, :1, 'MODELO')"),
                {plan});
            for (int equipment : {101, 102})
                sql(QStringLiteral("INSERT INTO kelvo_fro.preventiva_plano_modelo_item "
                                   "(id_preventiva_plano_modelo_item, "
                                   "id_preventiva_plano_modelo, codigo_equipamento) VALUES (:1, :2, :3)"),
                    {plan * 1000 + equipment, plan, equipment});
        }
    }
    // A gate passage of one equipment unit.
    void passage(int id, const QString &operation, int equipment, double reading, bool closed = false)
    {
        sql(QStringLiteral(
                "INSERT INTO kelvo_fro.portaria (id_portaria, codigo_empresa, operacao, data_passagem, "
                "codigo_funcionario, codigo_equipamento_principal, leitura_km, data_baixa) "
                "VALUES (:1, 1, :2, SYSDATE - 1, 302, :3, :4, %1)")
                .arg(closed ? QStringLiteral("SYSDATE") : QStringLiteral("NULL")),
            {id, operation, equipment, reading});
    }

    // A moment of today at `fraction` of the time elapsed since midnight, in whole seconds as the
    // database keeps them.
    QString today(double fraction)
    {
        const QDateTime now = value(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime();
        const QDateTime midnight(now.date(), QTime(0, 0));
        const QDateTime moment = midnight.addSecs(qint64(midnight.secsTo(now) * fraction));
        return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI:SS')")
            .arg(moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }

    void seed()
    {
        sql(QStringLiteral(
            "INSERT INTO kelvo_fro.portaria (id_portaria, codigo_empresa, operacao, data_passagem, "
            "codigo_funcionario, codigo_equipamento_principal, leitura_km) "
            "VALUES (9001, 1, 'E', SYSDATE - 2, 300, 101, 28841)"));
        order(1, 1, today(0.2));
        order(2, 1, today(0.4));
        order(3, 1, today(0.6), today(0.6));
        order(4, 1, today(0.8), today(0.8), today(0.8));
        order(5, 1, QStringLiteral("(TRUNC(SYSDATE) - 0.5)"));
        order(6, 2, today(0.5));
        sql(QStringLiteral(
            "INSERT INTO kelvo_fro.bis (sequencial_bis, codigo_empresa, data_abertura, codigo_funcionario) "
            "VALUES (1, 1, SYSDATE, 300)"));
        sql(QStringLiteral(
            "INSERT INTO kelvo_fro.item_bis (sequencial_item_bis, sequencial_bis, sequencial_ordem_servico, "
            "hora_inicial) VALUES (1, 1, 2, SYSDATE)"));
        plan(31, 3, 1);
        plan(41, 4, 2);
        sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET observacao_encerramento = 'feito' "
                           "WHERE sequencial_ordem_servico = 4"));
    }
};

// While alive, the regional settings of a Brazilian workshop: readings show as "154.754,0".
struct LocalidadeBrasileira
{
    LocalidadeBrasileira() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    ~LocalidadeBrasileira() { QLocale::setDefault(QLocale::c()); }
    LocalidadeBrasileira(const LocalidadeBrasileira &) = delete;
    LocalidadeBrasileira &operator=(const LocalidadeBrasileira &) = delete;
};

// The list's order numbers, in the order shown.
inline QList<int> shownNumbers(TF_OrdemServico *form)
{
    QList<int> numbers;
    const int column = form->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
    for (int row : form->cxGridOrdemServicoDBTV->shownQueryRows())
        numbers << form->MainTable->value(row, column).toInt();
    return numbers;
}

// The values of a valid new order of equipment 101, which stands in the yard.
inline void ordemValida(db::Query &q)
{
    q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(101);
    q.fieldByName(QStringLiteral("CODIGO_SOLICITANTE")).setValue(300);
    q.fieldByName(QStringLiteral("CODIGO_TIPO_MANUTENCAO")).setValue(1);
    q.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(301);
}

// Runs `action` in the order editor once it shows, then closes it (unsaved changes discarded).
inline void noEditor(const std::function<void(QWidget *)> &action)
{
    whenModal([action](QWidget *editor) {
        action(editor);
        if (editor->isVisible()) editor->close();
    });
}

// Questions are answered No: a closing editor then discards what the test left in it.
inline int answerNo(const ui::RecordedMessage &m)
{
    return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : ui::mrNo;
}

inline bool focusOrder(TF_OrdemServico *form, int number)
{
    return form->MainTable->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), number);
}

// Marks orders of the list as a click on their check boxes does. False when an order is not in
// the list.
inline bool markOrders(TF_OrdemServico *form, const QList<int> &numbers)
{
    for (int n : numbers) {
        if (!focusOrder(form, n)) return false;
        form->marcas()->toggle(n);
    }
    return true;
}

// While alive, reads and closes every error window once it waits for the user, as a user would.
class ErrorWindows
{
public:
    ErrorWindows()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->objectName() != QLatin1String("F_Erro")) return;
            if (QApplication::activeWindow() != modal) {
                modal->activateWindow();
                return;
            }
            const auto *memo = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
            texts << memo->toPlainText();
            if (memo->verticalScrollBar()->maximum() > 0) scrolled << texts.last();
            modal->close();
        });
        m_timer.start();
    }
    QStringList texts;
    QStringList scrolled; // texts that did not fit their box

private:
    QTimer m_timer;
};

// Clicks `button` and returns what the error window showed (empty: none showed).
inline QString errorShownBy(QAbstractButton *button)
{
    ErrorWindows errors;
    button->click();
    return errors.texts.join(QLatin1Char('\n'));
}
