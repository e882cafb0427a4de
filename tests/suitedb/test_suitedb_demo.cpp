/*
 * Generates demo databases in memory at a fixed server time and checks with SQL that their rows
 * agree with each other. The checks come in two kinds: a query counting rows that break a rule
 * must return 0, and a query looking for a special case must find at least one. Most tests read
 * one database that the fixture builds once and shares, so they must leave its rows as they found
 * them. The reproducibility test builds its own databases instead, and compares them through a
 * hash of their contents.
 */
#include "suitedb_support.h"

#include "platform/db/DayCount.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <QMap>
#include <QSet>
#include <QtEndian>

using namespace suitedb;
using namespace suitedb::test;

namespace {

// Both the generator and the assertions work from this moment, so the expected values don't depend
// on the day the tests run. The time of day matters too: with 14:30 there are hours of the current
// day already past, in which orders can have been opened.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 30, 0));

// Builds a complete database and hands its ownership to the caller. Note the order of the numbers:
// demoDatabase(7, 300) means seed 7 and 300 orders, while DemoOptions takes the orders first.
Handle demoDatabase(quint64 seed, qint64 orders)
{
    // The clock has to be fixed before the data is generated, because the tests compare the
    // generated dates with kNow.
    db::ServerClock::setFixed(kNow);
    Handle db = openMemory();
    createSchema(db.get());
    generateDemo(db.get(), DemoOptions{orders, seed});
    // The clock setting is static and not tied to this database, so it is replaced by a null
    // date-time once the rows exist. Later checks therefore use kNow itself and not the server
    // clock.
    db::ServerClock::setFixed(QDateTime());
    return db;
}

// A digest of the rows of the tables that most of the generator writes.
QByteArray digest(sqlite3 *db)
{
    // All tables feed one hash, so a difference in any listed table changes the result. The order
    // of the table list is part of the digest, but both sides of a comparison run through the same
    // list.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table :
         {"kelvo_fis__empresa", "kelvo_rh__funcionario", "kelvo_fro__equipamento", "kelvo_fro__portaria",
          "kelvo_fro__ordem_servico", "kelvo_fro__item_ordem_servico", "kelvo_fro__item_bis",
          "kelvo_fro__pneu_equipamento", "kelvo_mat__item_requisicao"}) {
        // The rows are sorted by their first two columns so that the digest doesn't follow the
        // storage order. The table name is pasted into the text because SQL parameters can't stand
        // for identifiers; the names come only from the list above.
        for (const auto &row :
             rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)))) {
            // NULL becomes the byte 1 and any other value is closed by the byte 2. This keeps NULL
            // apart from an empty text, which yields just the byte 2, and keeps column borders
            // visible: "ab", "c" and "a", "bc" would otherwise give the same bytes.
            for (const QVariant &value : row)
                hash.addData(value.isNull() ? QByteArray("\x01") : value.toString().toUtf8() + '\x02');
            // The row end goes into the hash as well, so values can't move from one row to the
            // next unnoticed.
            hash.addData("\n");
        }
    }
    return hash.result();
}

// Positions of each fleet type's axle view, written out here independently of the generator.
QSet<QString> layoutPositions(int fleetType)
{
    // One axle arrangement and the fleet types that share it. The table below names each type from
    // 0 to 29 exactly once.
    struct Layout
    {
        QList<int> types;
        // One letter per axle, counted from 1. 'U' gives a single position, 'S' two and 'D' four.
        const char *axles;
        // How many spare positions follow the axles, coded 0ET1, 0ET2 and so on; 0 means none.
        int spares;
    };
    static const Layout layouts[] = {
        {{0}, "UU", 0},           {{1}, "SS", 1},           {{2, 22}, "SS", 2},    {{3, 11, 23}, "SD", 2},
        {{4, 12, 24}, "SDD", 2},  {{5, 13, 26}, "SDS", 2},  {{6, 25}, "SSD", 2},   {{7}, "SDDD", 2},
        {{8, 15, 27}, "SSDD", 2}, {{9, 14, 29}, "SSDS", 2}, {{10, 28}, "SSSD", 2}, {{16}, "D", 2},
        {{17}, "DD", 2},          {{18}, "DDD", 2},         {{19}, "DD", 0},       {{20}, "DDD", 0},
        {{21}, "DDDD", 0},
    };
    // Stays empty for a type that no layout lists, such as the -1 that the tyre test passes for a
    // unit without a fleet type. Any tyre on such a unit then fails the check.
    QSet<QString> positions;
    for (const Layout &layout : layouts) {
        if (!layout.types.contains(fleetType)) continue;
        // The loop stops at the string's terminating zero. Type 3 has "SD" and 2 spares: axle 1
        // gives 1E and 1D, axle 2 gives 2EE, 2EI, 2DI and 2DE, and the spares add 0ET1 and 0ET2,
        // eight positions in all.
        for (int axle = 1; layout.axles[axle - 1]; ++axle) {
            const QString n = QString::number(axle);
            switch (layout.axles[axle - 1]) {
            case 'S':
                positions << n + "E" << n + "D";
                break;
            case 'D':
                positions << n + "EE" << n + "EI" << n + "DI" << n + "DE";
                break;
            default:
                positions << n + "U";
                break;
            }
        }
        for (int spare = 1; spare <= layout.spares; ++spare)
            positions << QStringLiteral("0ET%1").arg(spare);
    }
    return positions;
}

// Shares one database of 300 orders, generated with seed 7, between its tests. They may run in any
// order or singly, so none may rely on changes made by another.
class Demo : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each test. Changing the seed or the
    // number of orders changes the data behind every TEST_F here, including the checks that a rare
    // case occurs at all.
    static void SetUpTestSuite() { s_db = new Handle(demoDatabase(7, 300)); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    // A borrowed pointer: the fixture's Handle keeps ownership, and the connection must not be
    // used after TearDownTestSuite.
    static sqlite3 *h() { return s_db->get(); }
    static double now() { return db::toDayCount(kNow); }
    // The start of kNow's day, without the 14:30, so a date column at or above this value belongs
    // to the current day or later.
    static double today() { return db::toDayCount(kNow.date()); }

    static inline Handle *s_db = nullptr;
};

// SQL expression for the status of an order, which must be selected under the alias os. The order
// of the branches matters: a closed order also has a pre-closing date, so 'E' has to be tested
// before 'P'. With neither date, an order is 'N' while it has no row in item_bis and 'A' once it
// has one.
const char kStatus[] =
    "CASE WHEN os.DATA_ENCERRAMENTO IS NOT NULL THEN 'E'"
    " WHEN os.DATA_PRE_ENCERRAMENTO IS NOT NULL THEN 'P'"
    " WHEN NOT EXISTS (SELECT 1 FROM kelvo_fro__item_bis b"
    "                   WHERE b.SEQUENCIAL_ORDEM_SERVICO = os.SEQUENCIAL_ORDEM_SERVICO) THEN 'N'"
    " ELSE 'A' END";

TEST(DemoData, SameSeedSameDataOtherSeedOtherData)
{
    // Two separate databases with equal options show that the seed alone determines the content;
    // the third differs only in its seed, which shows that the seed is used.
    const Handle first = demoDatabase(11, 120);
    const Handle again = demoDatabase(11, 120);
    const Handle other = demoDatabase(12, 120);
    EXPECT_EQ(digest(first.get()), digest(again.get()));
    EXPECT_NE(digest(first.get()), digest(other.get()));
    EXPECT_EQ(countOf(first.get(), "SELECT COUNT(*) FROM kelvo_fro__ordem_servico"), 120);
}

TEST_F(Demo, EveryStatusAlsoAmongTodaysOrders)
{
    // Groups the orders by the status expression. The filter is a whole WHERE clause, or empty for
    // all orders. A status without orders gets no entry in the map, and value() then returns 0, so
    // the checks below fail as they should.
    const auto perStatus = [&](const QString &where) {
        QMap<QString, qint64> counts;
        for (const auto &row :
             rows(h(), QStringLiteral("SELECT %1, COUNT(*) FROM kelvo_fro__ordem_servico os %2"
                                      " GROUP BY 1")
                           .arg(QLatin1String(kStatus), where)))
            counts[row[0].toString()] = row[1].toLongLong();
        return counts;
    };
    const auto all = perStatus({});
    const auto opened = perStatus(QStringLiteral("WHERE os.DATA_ABERTURA >= %1").arg(today()));
    for (const char *status : {"N", "A", "P", "E"}) {
        SCOPED_TRACE(status);
        EXPECT_GT(all.value(QLatin1String(status)), 0);
        EXPECT_GT(opened.value(QLatin1String(status)), 0);
    }
    // The summary has to agree with the counts that this test derives on its own through kStatus.
    const DemoSummary summary = summarize(h());
    EXPECT_EQ(summary.orders, 300);
    EXPECT_EQ(summary.ordersNew, all.value("N"));
    EXPECT_EQ(summary.ordersOpen, all.value("A"));
    // Nothing lies in the future of the server clock, and the order numbers follow the creation.
    EXPECT_EQ(
        countOf(h(), QStringLiteral("SELECT COUNT(*) FROM kelvo_fro__ordem_servico WHERE DATA_ABERTURA > %1"
                                    " OR DATA_PRE_ENCERRAMENTO > %1 OR DATA_ENCERRAMENTO > %1")
                         .arg(now())),
        0);
    // Joins each order n with order n + 1 and counts the pairs in which the higher number was
    // entered earlier. Equal entry times are allowed.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__ordem_servico a JOIN kelvo_fro__ordem_servico b"
                           " ON b.SEQUENCIAL_ORDEM_SERVICO = a.SEQUENCIAL_ORDEM_SERVICO + 1"
                           " WHERE b.DATA_DIGITACAO < a.DATA_DIGITACAO"),
              0);
}

TEST_F(Demo, StatusDatesFollowTheLifeCycle)
{
    // A closed order needs a pre-closing date and a closing note, and closes no earlier than its
    // pre-closing and at most 1 later, which is one day in day counts. A pre-closing at 100.5 thus
    // allows a closing from 100.5 to 101.5.
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fro__ordem_servico WHERE DATA_ENCERRAMENTO IS NOT NULL AND"
                " (DATA_PRE_ENCERRAMENTO IS NULL OR DATA_ENCERRAMENTO < DATA_PRE_ENCERRAMENTO"
                "  OR DATA_ENCERRAMENTO > DATA_PRE_ENCERRAMENTO + 1 OR OBSERVACAO_ENCERRAMENTO IS NULL)"),
        0);
    // An order without pre-closing makes the first comparison NULL, which doesn't count as a
    // violation. The second part keeps closing notes off orders that aren't closed.
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fro__ordem_servico WHERE DATA_PRE_ENCERRAMENTO < DATA_ABERTURA"
                " OR (DATA_ENCERRAMENTO IS NULL AND OBSERVACAO_ENCERRAMENTO IS NOT NULL)"),
        0);
    // Open work: requester and responsible are active employees, so the orders can be saved again.
    EXPECT_EQ(
        countOf(
            h(),
            "SELECT COUNT(*) FROM kelvo_fro__ordem_servico os WHERE os.DATA_ENCERRAMENTO IS NULL AND"
            " (os.CODIGO_SOLICITANTE NOT IN (SELECT CODIGO_FUNCIONARIO FROM kelvo_rh__v_funcionario_ativo)"
            "  OR os.CODIGO_FUNCIONARIO NOT IN (SELECT CODIGO_FUNCIONARIO"
            "                                   FROM kelvo_rh__v_funcionario_ativo))"),
        0);
    // Some work must still lack its end time, and some must carry a reason for stopping, so that
    // both states occur in the demo data.
    EXPECT_GT(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__item_bis WHERE HORA_FINAL IS NULL"), 0);
    EXPECT_GT(
        countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__item_bis WHERE CODIGO_MOTIVO_PARADA_BIS IS NOT NULL"),
        0);
}

TEST_F(Demo, FleetTypesAndTyrePositionsFollowTheAxleLayouts)
{
    // Covers the same range as the layout table, so that each axle view has at least one unit to
    // show it.
    for (int type = 0; type <= 29; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(
            countOf(h(), QStringLiteral(
                             "SELECT COUNT(*) FROM kelvo_fro__equipamento e JOIN kelvo_fro__tipo_frota t"
                             " ON t.CODIGO_TIPO = e.CODIGO_TIPO WHERE t.TIPO = %1")
                             .arg(type)) > 0,
            true);
    }
    // The LEFT JOIN keeps tyres of units without a fleet type in the result. An inner join would
    // drop them, and a tyre mounted on such a unit would go unnoticed.
    const auto mounted =
        rows(h(), "SELECT e.CODIGO_EQUIPAMENTO, t.TIPO, p.SIGLA_POSICAO"
                  "  FROM kelvo_fro__pneu_equipamento pe"
                  "  JOIN kelvo_fro__equipamento e ON e.CODIGO_EQUIPAMENTO = pe.CODIGO_EQUIPAMENTO"
                  "  LEFT JOIN kelvo_fro__tipo_frota t ON t.CODIGO_TIPO = e.CODIGO_TIPO"
                  "  JOIN kelvo_fro__posicao p ON p.CODIGO_POSICAO = pe.CODIGO_POSICAO");
    // An assertion that ends the test, since the loop below would pass without checking anything
    // if no rows came back.
    ASSERT_GT(mounted.size(), 100);
    QSet<QString> seen;
    for (const auto &row : mounted) {
        // Unit and position together, such as "12/1E", because the same position code occurs on
        // many units.
        const QString where = row[0].toString() + QLatin1Char('/') + row[2].toString();
        EXPECT_TRUE(layoutPositions(row[1].isNull() ? -1 : row[1].toInt()).contains(row[2].toString()))
            << where.toStdString() << " fleet type " << row[1].toString().toStdString();
        EXPECT_FALSE(seen.contains(where)) << "two tyres on " << where.toStdString();
        seen << where;
        // The bare code goes into the same set for the check after the loop. It can't be mistaken
        // for a unit's key, which contains a slash.
        seen << row[2].toString();
    }
    for (const char *code : {"1U", "2U", "1E", "1D", "2EE", "2EI", "2DI", "2DE", "0ET1", "0ET2"})
        EXPECT_TRUE(seen.contains(QLatin1String(code))) << code;
    // Tyres that leave their position empty on the check-list.
    EXPECT_GT(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__pneu_equipamento pe JOIN kelvo_fro__pneu p"
                           " ON p.CODIGO_PNEU = pe.CODIGO_PNEU WHERE p.DATA_SUCATEAMENTO IS NOT NULL"),
              0);
    // Finds mounted tyres with an external maintenance that has no return row, meaning they are
    // still away.
    EXPECT_GT(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fro__pneu_equipamento pe JOIN kelvo_fro__manutencao_externa m"
                " ON m.CODIGO_PNEU = pe.CODIGO_PNEU WHERE NOT EXISTS (SELECT 1"
                " FROM kelvo_fro__retorno_manutencao_externa r"
                " WHERE r.SEQUENCIAL_MANUTENCAO_EXTERNA = m.SEQUENCIAL_MANUTENCAO_EXTERNA)"),
        0);
    // Tractors pull semi-trailers, trucks full trailers.
    EXPECT_EQ(
        countOf(
            h(),
            "SELECT COUNT(DISTINCT t.TIPO) FROM kelvo_fro__equipamento_vinculado v"
            " JOIN kelvo_fro__equipamento e ON e.CODIGO_EQUIPAMENTO = v.CODIGO_EQUIPAMENTO_VINCULADO"
            " JOIN kelvo_fro__tipo_frota t ON t.CODIGO_TIPO = e.CODIGO_TIPO WHERE t.TIPO BETWEEN 16 AND 21"),
        6);
}

TEST_F(Demo, GatePassagesAreConsistentWithOrdersAndReadings)
{
    // Per principal unit, in key order: readings and times never go back, and only the latest
    // passage is still standing.
    const auto passages =
        rows(h(), "SELECT CODIGO_EQUIPAMENTO_PRINCIPAL, ID_PORTARIA, OPERACAO, DATA_PASSAGEM,"
                  " LEITURA_KM, DATA_BAIXA FROM kelvo_fro__portaria ORDER BY 1, 2");
    ASSERT_FALSE(passages.isEmpty());
    QMap<qint64, double> latestReading;
    for (int i = 0; i < passages.size(); ++i) {
        const auto &p = passages[i];
        // True for the last passage of a unit: either the list ends here or the next row belongs
        // to another unit. The size is tested first, so the row after the end is never read.
        const bool last = i + 1 == passages.size() || passages[i + 1][0] != p[0];
        SCOPED_TRACE(p[1].toLongLong());
        if (last) {
            // The latest passage has no DATA_BAIXA. Its reading is kept to be compared with the
            // unit's own last reading further down.
            EXPECT_TRUE(p[5].isNull());
            latestReading[p[0].toLongLong()] = p[4].toDouble();
        } else {
            const auto &next = passages[i + 1];
            EXPECT_NE(p[2], next[2]) << "entries and exits alternate";
            EXPECT_LE(p[3].toDouble(), next[3].toDouble());
            EXPECT_LE(p[4].toDouble(), next[4].toDouble());
            // A passage is ended by the one that follows it. If a unit enters at 10.25 and leaves
            // at 12.5, the entry must carry 12.5 as its DATA_BAIXA.
            EXPECT_DOUBLE_EQ(p[5].toDouble(), next[3].toDouble());
        }
    }
    for (const auto &row :
         rows(h(), "SELECT CODIGO_EQUIPAMENTO, ULTIMO_ODOMETRO_HORIMETRO FROM kelvo_fro__equipamento"
                   " WHERE ODOMETRO_HORIMETRO IS NOT NULL"))
        if (latestReading.contains(row[0].toLongLong())) {
            // Only units with a meter that passed the gate as principal unit are compared; the
            // others have no entry in the map.
            EXPECT_DOUBLE_EQ(row[1].toDouble(), latestReading[row[0].toLongLong()]) << row[0].toLongLong();
        }

    // Every order stands on an entry of its unit with the unit's reading then.
    EXPECT_EQ(countOf(h(),
                      "SELECT COUNT(*) FROM kelvo_fro__ordem_servico os LEFT JOIN kelvo_fro__portaria pt"
                      " ON pt.ID_PORTARIA = os.ID_PORTARIA WHERE pt.ID_PORTARIA IS NULL OR pt.OPERACAO <> 'E'"
                      " OR pt.CODIGO_EQUIPAMENTO_PRINCIPAL <> os.CODIGO_EQUIPAMENTO"
                      " OR pt.DATA_PASSAGEM > os.DATA_ABERTURA"
                      " OR pt.LEITURA_KM <> os.ULTIMO_ODOMETRO_HORIMETRO"
                      " OR pt.CODIGO_FUNCIONARIO <> os.CODIGO_MOTORISTA"),
              0);
    // A unit with unclosed work is in the yard: its latest passage is a standing entry.
    EXPECT_EQ(countOf(h(),
                      "SELECT COUNT(*) FROM kelvo_fro__ordem_servico os WHERE os.DATA_ENCERRAMENTO IS NULL"
                      " AND NOT EXISTS (SELECT 1 FROM kelvo_fro__portaria pt"
                      "  WHERE pt.CODIGO_EQUIPAMENTO_PRINCIPAL = os.CODIGO_EQUIPAMENTO AND pt.OPERACAO = 'E'"
                      "    AND pt.DATA_BAIXA IS NULL)"),
              0);
    // Nothing happens to a unit after its write-off.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__portaria p JOIN kelvo_fro__equipamento e"
                           " ON e.CODIGO_EQUIPAMENTO = p.CODIGO_EQUIPAMENTO_PRINCIPAL"
                           " WHERE p.DATA_PASSAGEM > e.DATA_BAIXA"),
              0);
    // Orders of a written-off unit must have been opened by the time of the write-off, and none
    // may remain unclosed.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__ordem_servico o JOIN kelvo_fro__equipamento e"
                           " ON e.CODIGO_EQUIPAMENTO = o.CODIGO_EQUIPAMENTO WHERE e.DATA_BAIXA IS NOT NULL"
                           " AND (o.DATA_ABERTURA > e.DATA_BAIXA OR o.DATA_ENCERRAMENTO IS NULL)"),
              0);
    // Coupled units pass the gate with their tractor; one unit never passed it.
    EXPECT_GT(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__portaria WHERE CODIGO_EQUIPAMENTO3 IS NOT NULL"),
              0);
    // Looks for the unit in all four unit columns of a passage, since a coupled unit is recorded
    // beside the principal one and not in a row of its own.
    EXPECT_GE(countOf(h(),
                      "SELECT COUNT(*) FROM kelvo_fro__equipamento e WHERE e.CONDICAO_EQUIPAMENTO = 'P'"
                      " AND NOT EXISTS (SELECT 1 FROM kelvo_fro__portaria pt WHERE e.CODIGO_EQUIPAMENTO IN"
                      " (pt.CODIGO_EQUIPAMENTO_PRINCIPAL, pt.CODIGO_EQUIPAMENTO2, pt.CODIGO_EQUIPAMENTO3,"
                      "  pt.CODIGO_EQUIPAMENTO4))"),
              1);
}

// Most checks here group the items and keep the groups that break a rule. A plan standing in two
// unclosed orders of one unit, for example, forms a group of 2 and counts as one violation.
TEST_F(Demo, PlansOfRequestedServicesRespectTheOrderRules)
{
    // Not twice in an order.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_ORDEM_SERVICO, CODIGO_PREVENTIVA"
                           " FROM kelvo_fro__item_ordem_servico WHERE TIPO = 'P'"
                           " GROUP BY 1, 2 HAVING COUNT(*) > 1)"),
              0);
    // Not in two unclosed orders of one unit.
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM (SELECT o.CODIGO_EQUIPAMENTO, i.CODIGO_PREVENTIVA"
                " FROM kelvo_fro__ordem_servico o JOIN kelvo_fro__item_ordem_servico i"
                " ON i.SEQUENCIAL_ORDEM_SERVICO = o.SEQUENCIAL_ORDEM_SERVICO"
                " WHERE i.TIPO = 'P' AND o.DATA_ENCERRAMENTO IS NULL GROUP BY 1, 2 HAVING COUNT(*) > 1)"),
        0);
    // Always a plan of the unit's plan models; a reading where the plan asks for one.
    EXPECT_EQ(countOf(h(),
                      "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico i JOIN kelvo_fro__ordem_servico o"
                      " ON o.SEQUENCIAL_ORDEM_SERVICO = i.SEQUENCIAL_ORDEM_SERVICO WHERE i.TIPO = 'P'"
                      " AND NOT EXISTS (SELECT 1 FROM kelvo_fro__preventiva_plano_modelo pm"
                      "  JOIN kelvo_fro__preventiva_plano_modelo_item pi"
                      "    ON pi.ID_PREVENTIVA_PLANO_MODELO = pm.ID_PREVENTIVA_PLANO_MODELO"
                      "  WHERE pm.CODIGO_PREVENTIVA = i.CODIGO_PREVENTIVA"
                      "    AND pi.CODIGO_EQUIPAMENTO = o.CODIGO_EQUIPAMENTO)"),
              0);
    // The CASE tells whether a plan asks for a reading. With GATILHO 1 it does so only if
    // GATILHO_AUTOMATICO is 1, and a NULL there counts as 0; any other GATILHO always asks. Where
    // a reading is needed, a missing one counts as 0 and is reported like a zero or negative one.
    EXPECT_EQ(
        countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico i JOIN kelvo_fro__preventiva_tipo pt"
                     " ON pt.CODIGO_PREVENTIVA = i.CODIGO_PREVENTIVA WHERE i.TIPO = 'P'"
                     " AND (CASE WHEN pt.GATILHO = 1 THEN COALESCE(pt.GATILHO_AUTOMATICO, 0) ELSE 1 END) = 1"
                     " AND COALESCE(i.KM_ATUAL, 0) <= 0"),
        0);
    // Numbers 1, 2, 3 ... within each order; free text only for 'S'.
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_ORDEM_SERVICO FROM kelvo_fro__item_ordem_servico"
                " GROUP BY 1 HAVING MIN(NUMERO_ITEM) <> 1 OR MAX(NUMERO_ITEM) <> COUNT(*))"),
        0);
    // Both comparisons yield 0 or 1 in SQLite, so this catches two errors at once: an 'S' item
    // without text and a text on an item of another type.
    EXPECT_EQ(
        countOf(
            h(),
            "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico WHERE (TIPO = 'S') <> (SERVICO IS NOT NULL)"),
        0);
    // Each CHECKLIST value from 0 to 3 must belong to a plan that some order really uses; having
    // the plan alone isn't enough.
    for (int checklist = 0; checklist <= 3; ++checklist)
        EXPECT_GT(countOf(h(), QStringLiteral("SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico i"
                                              " JOIN kelvo_fro__preventiva_tipo pt ON pt.CODIGO_PREVENTIVA ="
                                              " i.CODIGO_PREVENTIVA WHERE pt.CHECKLIST = %1")
                                   .arg(checklist)),
                  0)
            << checklist;
    // The stored sequence must stand at the highest item number given out. If it lagged behind,
    // items added later could be given numbers that are already taken.
    EXPECT_EQ(
        scalar(h(), "SELECT last_value FROM ora__sequences WHERE name = 'kelvo_fro.sq_item_ordem_servico'"),
        scalar(h(), "SELECT MAX(ID_ITEM_ORDEM_SERVICO) FROM kelvo_fro__item_ordem_servico"));
}

TEST_F(Demo, ForeignKeysHold)
{
    EXPECT_TRUE(rows(h(), "PRAGMA foreign_key_check").isEmpty());
    // SQLite keeps enforcement as a setting of each connection, so it is checked on the connection
    // the tests use.
    EXPECT_EQ(scalar(h(), "PRAGMA foreign_keys").toInt(), 1);
}

TEST_F(Demo, CompanyLogosInTheirThreeForms)
{
    // Sorted by company code, so the indexes below name fixed companies: the first has a bitmap
    // behind a header, the second a plain bitmap and the third no logo.
    const auto logos = rows(h(), "SELECT CODIGO_EMPRESA, LOGOTIPO FROM kelvo_fis__empresa ORDER BY 1");
    ASSERT_EQ(logos.size(), 4);
    const QByteArray withHeader = logos[0][1].toByteArray();
    // Ends the test before the header is read, because the reads below touch the first 8 bytes.
    ASSERT_GT(withHeader.size(), 8);
    EXPECT_EQ(qFromLittleEndian<quint16>(withHeader.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(withHeader.constData() + 2), 256);
    // The length field covers the image without the 8 header bytes: a value of 100 bytes in total
    // must state 92. The fields are read as little-endian whatever the machine's own byte order.
    EXPECT_EQ(qFromLittleEndian<quint32>(withHeader.constData() + 4), quint32(withHeader.size() - 8));
    // "BM" is the signature at the start of a BMP file, so this also proves that the image begins
    // directly after the header.
    EXPECT_TRUE(withHeader.mid(8).startsWith("BM"));
    EXPECT_TRUE(logos[1][1].toByteArray().startsWith("BM"));
    EXPECT_TRUE(logos[2][1].isNull());
}

TEST_F(Demo, UsersAndTheirPermissions)
{
    // %1 is the list table and %2 the user name, which must be given in capitals because the
    // stored name is trimmed and converted before the comparison. DISTINCT counts a company once
    // even if the user is listed for it several times.
    const char *listed =
        "SELECT COUNT(DISTINCT p.CODIGO_EMPRESA) FROM %1 pu JOIN kelvo_fro__parametro_empresa p"
        " ON pu.ID_PARAMETRO_EMPRESA = p.ID_PARAMETRO_EMPRESA WHERE UPPER(TRIM(pu.USUARIO)) = '%2'";
    auto companiesIn = [&](const char *table, const char *user) {
        return countOf(h(), QString::fromLatin1(listed).arg(QLatin1String(table), QLatin1String(user)));
    };
    EXPECT_EQ(companiesIn("kelvo_fro__parametro_usuario_pre_encer", "DEMO"), 4);
    EXPECT_EQ(companiesIn("kelvo_fro__parametro_usuario_encerramento", "DEMO"), 4);
    // This user may close orders but is on no pre-closing list, which keeps the two permissions
    // distinguishable in the demo data.
    EXPECT_EQ(companiesIn("kelvo_fro__parametro_usuario_pre_encer", "ENCERRADOR"), 0);
    EXPECT_GT(companiesIn("kelvo_fro__parametro_usuario_encerramento", "ENCERRADOR"), 0);
    // The lists are typed by people: the exact text differs from the user name.
    EXPECT_GT(countOf(h(),
                      "SELECT COUNT(*) FROM kelvo_fro__parametro_usuario_pre_encer WHERE USUARIO <> 'DEMO'"
                      " AND UPPER(TRIM(USUARIO)) = 'DEMO'"),
              0);

    // The user belongs to the session of the shared connection and must be set before the
    // permission functions are called. It is still CONSULTA when this test ends, so another test
    // that depends on the user has to set its own.
    db::sqlite::session(h()).user = QStringLiteral("DEMO");
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fis__empresa WHERE kelvo__permissao_empresa(CODIGO_EMPRESA) = 1"),
        4);
    EXPECT_EQ(scalar(h(), "SELECT kelvo__pkg_kelvo__get_no_insert()").toInt(), 0);
    db::sqlite::session(h()).user = QStringLiteral("CONSULTA");
    EXPECT_EQ(scalar(h(), "SELECT kelvo__pkg_kelvo__get_no_update()").toInt(), 1);
    // The restricted user must see fewer than the four companies that DEMO sees.
    EXPECT_LT(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fis__empresa WHERE kelvo__permissao_empresa(CODIGO_EMPRESA) = 1"),
        4);
}

TEST_F(Demo, TheFleetHasItsSpecialCases)
{
    // A query that returns a single count, with the label printed when that count is 0. A new
    // special case needs only another entry in the table.
    struct Case
    {
        const char *what;
        const char *sql;
    };
    const Case cases[] = {
        {"dismissed employees", "SELECT COUNT(*) FROM kelvo_rh__funcionario WHERE DATA_DEMISSAO IS NOT NULL"},
        {"hour meters", "SELECT COUNT(*) FROM kelvo_fro__equipamento WHERE ODOMETRO_HORIMETRO = 'H'"},
        {"other meters",
         "SELECT COUNT(*) FROM kelvo_fro__equipamento WHERE ODOMETRO_HORIMETRO NOT IN ('O', 'H')"},
        {"written-off equipment", "SELECT COUNT(*) FROM kelvo_fro__equipamento WHERE DATA_BAIXA IS NOT NULL"},
        {"condition other than P",
         "SELECT COUNT(*) FROM kelvo_fro__equipamento WHERE CONDICAO_EQUIPAMENTO <> 'P'"},
        {"written-off asset in service",
         "SELECT COUNT(*) FROM kelvo_fro__equipamento e JOIN kelvo_fis__bem b"
         " ON b.ID_BEM = e.ID_BEM WHERE b.DATA_BAIXA IS NOT NULL AND e.DATA_BAIXA IS NULL"},
        {"closed orders of a written-off asset",
         "SELECT COUNT(*) FROM kelvo_fro__ordem_servico o"
         " JOIN kelvo_fro__equipamento e ON e.CODIGO_EQUIPAMENTO ="
         " o.CODIGO_EQUIPAMENTO JOIN kelvo_fis__bem b ON b.ID_BEM = e.ID_BEM"
         " WHERE b.DATA_BAIXA IS NOT NULL AND o.DATA_ENCERRAMENTO IS NOT NULL"},
        {"external service", "SELECT COUNT(*) FROM kelvo_fro__ordem_servico WHERE TIPO_SERVICO = 'E'"},
        {"free text with line breaks",
         "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico WHERE SERVICO LIKE '%' ||"
         " char(10) || '%'"},
        {"requisitions",
         "SELECT COUNT(*) FROM kelvo_mat__requisicao WHERE SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"},
        {"returns", "SELECT COUNT(*) FROM kelvo_mat__item_devolucao"},
        {"direct invoice items",
         "SELECT COUNT(*) FROM kelvo_mat__item_nota_entrada WHERE APLICACAO_DIRETA = 1"},
        {"units in the yard",
         "SELECT COUNT(*) FROM kelvo_fro__portaria WHERE OPERACAO = 'E' AND DATA_BAIXA IS NULL"},
        {"units outside",
         "SELECT COUNT(*) FROM kelvo_fro__portaria WHERE OPERACAO = 'S' AND DATA_BAIXA IS NULL"},
    };
    for (const Case &c : cases)
        EXPECT_GT(countOf(h(), QString::fromUtf8(c.sql)), 0) << c.what;
}

} // namespace
