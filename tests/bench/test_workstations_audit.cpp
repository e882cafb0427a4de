// The audit of bench_workstations on records and database contents made up for each case: a run that
// lost, duplicated or silently overwrote something must be counted, and a clean one must not.
#include "WorkstationAudit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace workstations;

namespace {

// A null that still has a type: isValid() is true and isNull() too. It stands for a reading that
// was NULL in the database, which differs from a QVariant that was never set.
const QVariant kNulo(QMetaType(QMetaType::Double));
// The helpers below put this run number into the records and into the marks they write, so a
// record and the database contents made for it agree.
constexpr int kRun = 4;

// A save of an order's header. The value written is computed from run, worker and seq, so a later
// record can name this save as what it read by calling leituraMarcada with the same three numbers.
Record header(int worker, qint64 seq, qint64 order, const QVariant &read, Outcome outcome = Outcome::Stored)
{
    Record r;
    r.run = kRun;
    r.worker = worker;
    r.seq = seq;
    r.kind = QStringLiteral("save");
    r.variant = QStringLiteral("header");
    r.order = order;
    r.read = read;
    r.wrote = leituraMarcada(kRun, worker, seq);
    r.outcome = outcome;
    return r;
}

// A save of one requested service's text. The order is fixed at 50, so cases tell services apart
// by item alone.
Record service(int worker, qint64 seq, qint64 item, const QString &read, Outcome outcome = Outcome::Stored)
{
    Record r;
    r.run = kRun;
    r.worker = worker;
    r.seq = seq;
    r.kind = QStringLiteral("save");
    r.variant = QStringLiteral("service");
    r.order = 50;
    r.item = item;
    r.read = read;
    r.wrote = textoServico(kRun, worker, seq);
    r.outcome = outcome;
    return r;
}

// A creation whose drawn number is also the number it was stored under; a test of renumbering sets
// drawn itself. The two stored services of the default match the two that created() puts into the
// facts.
Record creation(int worker, qint64 seq, qint64 order, Outcome outcome = Outcome::Stored,
                QList<Outcome> services = {Outcome::Stored, Outcome::Stored})
{
    Record r;
    r.run = kRun;
    r.worker = worker;
    r.seq = seq;
    r.kind = QStringLiteral("create");
    r.order = order;
    r.drawn = order;
    r.outcome = outcome;
    r.services = services;
    return r;
}

// A step between the levels of an order, with the level the worker saw before it. The seq also
// serves as the time, so a case with several steps gives them rising numbers across workers when
// their order matters.
Record closing(const char *kind, int worker, qint64 seq, qint64 order, int readLevel,
               Outcome outcome = Outcome::Stored)
{
    Record r;
    r.run = kRun;
    r.worker = worker;
    r.seq = seq;
    r.kind = QLatin1String(kind);
    r.order = order;
    r.readLevel = readLevel;
    r.outcome = outcome;
    r.at = seq;
    // Of these steps just the closing writes remarks, so the others leave wrote unset.
    if (r.kind == QLatin1String("close")) r.wrote = textoEncerramento(kRun, worker, seq);
    return r;
}

// The order and the requested services a creation left in the database.
void created(Facts &facts, int worker, qint64 seq, qint64 order, int services = 2)
{
    // The services get the item numbers order * 10 + k, so order 50 holds items 501 and 502. Cases
    // that add or change a service of that order count on these numbers.
    facts.orders.insert(order, {Aberta, leituraMarcada(kRun, worker, seq), {}});
    for (int k = 1; k <= services; ++k)
        facts.items.insert(order * 10 + k, {order, textoCriacao(kRun, worker, seq, k)});
}

// One made-up run: what the workers reported, what the database held afterwards, and the faults
// the audit has to count from the two.
struct Case
{
    std::string name;
    QVector<Record> records;
    Facts facts;
    Counts expected;
};

// The number of actions is not set here, because the test compares it with the number of records
// instead.
Counts counts(qint64 lost, qint64 duplicated, qint64 silent, qint64 errors)
{
    Counts c;
    c.lost = lost;
    c.duplicated = duplicated;
    c.silentOverwrites = silent;
    c.errors = errors;
    return c;
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    {
        // The chain is unbroken: 100.0 is read by worker 1, whose mark is read by worker 2, whose
        // mark is the final value.
        Case c{"header saves one after the other", {}, {}, counts(0, 0, 0, 0)};
        c.records = {header(1, 1, 10, 100.0), header(2, 1, 10, leituraMarcada(kRun, 1, 1))};
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 2, 1), {}});
        list.push_back(c);
    }
    {
        // Both saves start from 100.0, so the one that landed second wrote over a value its worker
        // had not seen. The final value alone would not show it.
        Case c{"two header saves from the same reading, both stored", {}, {}, counts(0, 0, 1, 0)};
        c.records = {header(1, 1, 10, 100.0), header(2, 1, 10, 100.0)};
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 2, 1), {}});
        list.push_back(c);
    }
    {
        Case c{"the second from the same reading refused as stale", {}, {}, counts(0, 0, 0, 0)};
        c.records = {header(1, 1, 10, 100.0), header(2, 1, 10, 100.0, Outcome::Stale)};
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 1, 1), {}});
        list.push_back(c);
    }
    {
        Case c{"a stored header save not in the database", {}, {}, counts(1, 0, 0, 0)};
        c.records = {header(1, 1, 10, 100.0)};
        c.facts.orders.insert(10, {Aberta, 100.0, {}});
        list.push_back(c);
    }
    {
        // The saves of worker 1 chain from 100.0 to the final value. Worker 2 read a value one
        // above the first mark, which no record wrote, so its stored save has no place in that
        // chain and counts as lost.
        Case c{"a stored header save left out of the history", {}, {}, counts(1, 0, 0, 0)};
        c.records = {header(1, 1, 10, 100.0), header(1, 2, 10, leituraMarcada(kRun, 1, 1)),
                     header(2, 1, 10, leituraMarcada(kRun, 1, 1) + 1)};
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 1, 2), {}});
        list.push_back(c);
    }
    {
        // The record says refused, yet the order holds its mark. That is a wrong answer to the
        // clerk, counted as an error and not as a loss.
        Case c{"a header save told busy that landed", {}, {}, counts(0, 0, 0, 1)};
        c.records = {header(1, 1, 10, kNulo, Outcome::Busy)};
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 1, 1), {}});
        list.push_back(c);
    }
    {
        // The text of worker 1 is the one left in the database. The two stored saves from one text
        // still count as a single silent overwrite and not also as a loss.
        Case c{"requested service texts from the same text, both stored", {}, {}, counts(0, 0, 1, 0)};
        c.records = {service(1, 1, 7, QStringLiteral("TROCAR LONA")),
                     service(2, 4, 7, QStringLiteral("TROCAR LONA"))};
        c.facts.items.insert(7, {50, textoServico(kRun, 1, 1)});
        list.push_back(c);
    }
    {
        Case c{"a creation stored with its services", {}, {}, counts(0, 0, 0, 0)};
        c.records = {creation(1, 3, 50)};
        created(c.facts, 1, 3, 50);
        list.push_back(c);
    }
    {
        // Items 503 and 504 hold the texts of the second creation, so no service is missing and
        // the shared number 50 is the single fault.
        Case c{"two creations told the same number", {}, {}, counts(0, 1, 0, 0)};
        c.records = {creation(1, 3, 50), creation(2, 3, 50)};
        created(c.facts, 1, 3, 50);
        c.facts.items.insert(503, {50, textoCriacao(kRun, 2, 3, 1)});
        c.facts.items.insert(504, {50, textoCriacao(kRun, 2, 3, 2)});
        list.push_back(c);
    }
    {
        // Orders 50 and 49 carry the same mark of worker 1, seq 3, which is how one creation is
        // recognised in two places.
        Case c{"one creation stored as two orders", {}, {}, counts(0, 1, 0, 0)};
        c.records = {creation(1, 3, 50, Outcome::Renumbered)};
        created(c.facts, 1, 3, 50);
        c.facts.orders.insert(49, {Aberta, leituraMarcada(kRun, 1, 3), {}});
        list.push_back(c);
    }
    {
        // The facts stay empty, so the two services are missing as well, but the expected count is
        // one loss for the whole creation.
        Case c{"a creation's order not in the database", {}, {}, counts(1, 0, 0, 0)};
        c.records = {creation(1, 3, 50)};
        list.push_back(c);
    }
    {
        // The record claims two stored services and created() leaves one, so item 502 is the loss.
        Case c{"a creation's service told stored, not in the database", {}, {}, counts(1, 0, 0, 0)};
        c.records = {creation(1, 3, 50)};
        created(c.facts, 1, 3, 50, 1);
        list.push_back(c);
    }
    {
        // Item 501 is the first service of order 50. The later save read the text the creation
        // wrote, so its replacement is a proper successor and the creation's service does not
        // count as lost.
        Case c{"a creation's service text replaced by a later save", {}, {}, counts(0, 0, 0, 0)};
        c.records = {creation(1, 3, 50), service(2, 9, 501, textoCriacao(kRun, 1, 3, 1))};
        created(c.facts, 1, 3, 50);
        c.facts.items[501].servico = textoServico(kRun, 2, 9);
        list.push_back(c);
    }
    {
        Case c{"a creation told busy that was stored", {}, {}, counts(0, 0, 0, 1)};
        c.records = {creation(1, 3, 50, Outcome::Busy, {})};
        created(c.facts, 1, 3, 50, 0);
        list.push_back(c);
    }
    {
        // Each step reads the level the one before it left: open, pre-closed, closed, pre-closed
        // again, and open at the end. The times 1 to 4 give the order of the steps.
        Case c{"pre-closed, closed, reopened, undone", {}, {}, counts(0, 0, 0, 0)};
        c.records = {closing("preclose", 1, 1, 10, Aberta), closing("close", 2, 2, 10, PreEncerrada),
                     closing("reopen", 1, 3, 10, Encerrada),
                     closing("undo_preclose", 2, 4, 10, PreEncerrada)};
        c.facts.initialLevel.insert(10, Aberta);
        c.facts.orders.insert(10, {Aberta, 100.0, {}});
        list.push_back(c);
    }
    {
        // The final level is what either pre-closing alone would leave, so the fault shows just in
        // both having read the order as open.
        Case c{"two pre-closings of one open order, both stored", {}, {}, counts(0, 0, 1, 0)};
        c.records = {closing("preclose", 1, 1, 10, Aberta), closing("preclose", 2, 1, 10, Aberta)};
        c.facts.initialLevel.insert(10, Aberta);
        c.facts.orders.insert(10, {PreEncerrada, 100.0, {}});
        list.push_back(c);
    }
    {
        // The order ends open although its pre-closing was stored and no record undoes it. The
        // header save's own mark is in place, so the fault is the overwritten level and not a lost
        // save.
        Case c{"a header save that took a pre-closing back", {}, {}, counts(0, 0, 1, 0)};
        c.records = {closing("preclose", 1, 1, 10, Aberta), header(2, 1, 10, 100.0)};
        c.facts.initialLevel.insert(10, Aberta);
        c.facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 2, 1), {}});
        list.push_back(c);
    }
    {
        // The refused closing left both its level and its remarks in the order, so the answer
        // given to the worker was wrong.
        Case c{"a closing told stale that landed", {}, {}, counts(0, 0, 0, 1)};
        c.records = {closing("close", 1, 1, 10, PreEncerrada, Outcome::Stale)};
        c.facts.initialLevel.insert(10, PreEncerrada);
        c.facts.orders.insert(10, {Encerrada, 100.0, textoEncerramento(kRun, 1, 1)});
        list.push_back(c);
    }
    {
        // The level fits the stored closing, but the remarks are not the text it wrote, so
        // something replaced them unseen.
        Case c{"a closed order with remarks no stored closing wrote", {}, {}, counts(0, 0, 1, 0)};
        c.records = {closing("close", 1, 1, 10, PreEncerrada)};
        c.facts.initialLevel.insert(10, PreEncerrada);
        c.facts.orders.insert(10, {Encerrada, 100.0, QStringLiteral("feito")});
        list.push_back(c);
    }
    return list;
}

} // namespace

TEST(WorkstationAudit, CountsWhatWentWrong)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const AuditResult r = audit(c.records, c.facts);
        EXPECT_EQ(r.counts.lost, c.expected.lost) << r.findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.counts.duplicated, c.expected.duplicated)
            << r.findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.counts.silentOverwrites, c.expected.silentOverwrites)
            << r.findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.counts.errors, c.expected.errors) << r.findings.join(QLatin1Char('\n')).toStdString();
        // Refused actions count too, so the total equals the number of records whatever their
        // outcome.
        EXPECT_EQ(r.counts.actions, c.records.size());
    }
}

TEST(WorkstationAudit, RefusalsByKind)
{
    // Refusals are counted per answer and not per record: the stale header save and the stale
    // second service of a stored creation make two, and the busy save makes one.
    QVector<Record> records = {header(1, 1, 10, 100.0, Outcome::Stale),
                               header(1, 2, 10, 100.0, Outcome::Busy),
                               creation(1, 3, 50, Outcome::Stored, {Outcome::Stored, Outcome::Stale})};
    Facts facts;
    facts.orders.insert(10, {Aberta, 100.0, {}});
    // One service is put in the database because the other was refused; its absence must not count
    // as a loss.
    created(facts, 1, 3, 50, 1);
    const Counts c = audit(records, facts).counts;
    EXPECT_EQ(c.refusedStale, 2);
    EXPECT_EQ(c.refusedBusy, 1);
    EXPECT_EQ(c.errors, 0);
    EXPECT_EQ(c.lost, 0);
}

// A clerk refused as changed keeps what was typed and saves again: counted, and chained by the value
// the refusal showed. Kept over a value it never saw (the record's read is still the first one), the
// other workstation's save is written over unread and lost.
TEST(WorkstationAudit, KeptAfterRefusal)
{
    // The record comes in by value, so each call yields its own changed copy.
    const auto kept = [](Record r, const QVariant &shown) {
        r.kept = true;
        r.read = shown;
        return r;
    };
    const QVariant first = leituraMarcada(kRun, 1, 1);
    Facts facts;
    facts.orders.insert(10, {Aberta, leituraMarcada(kRun, 2, 2), {}});
    // Worker 2 read the mark of worker 1 before saving again, so the chain runs from 100.0 through
    // that mark to the final value.
    const AuditResult read = audit({header(1, 1, 10, 100.0), kept(header(2, 2, 10, 100.0), first)}, facts);
    EXPECT_EQ(read.counts.keptAfterRefusal, 1);
    EXPECT_EQ(read.counts.silentOverwrites + read.counts.lost + read.counts.errors, 0)
        << read.findings.join(QLatin1Char('\n')).toStdString();
    // The facts are the same as above; just the reading differs, so the fault has to come from the
    // records.
    const AuditResult unread = audit({header(1, 1, 10, 100.0), kept(header(2, 2, 10, 100.0), 100.0)}, facts);
    EXPECT_EQ(unread.counts.silentOverwrites, 1);
    const Record back = fromJson(toJson(kept(header(2, 2, 10, 100.0), first)));
    EXPECT_TRUE(back.kept);
}

TEST(WorkstationAudit, RecordsSurviveTheirFile)
{
    // The drawn number and the number stored under differ, 87 against 88, so a mix-up of the two
    // fields would show.
    Record r = creation(3, 17, 88, Outcome::Renumbered, {Outcome::Stored, Outcome::Busy});
    r.drawn = 87;
    r.ms = 12.5;
    r.message = QStringLiteral("O número 87 já foi utilizado");
    const Record back = fromJson(toJson(r));
    EXPECT_EQ(back.worker, 3);
    EXPECT_EQ(back.seq, 17);
    EXPECT_EQ(back.outcome, Outcome::Renumbered);
    EXPECT_EQ(back.drawn, 87);
    EXPECT_EQ(back.services, (QList<Outcome>{Outcome::Stored, Outcome::Busy}));
    EXPECT_EQ(back.message, r.message);
    const Record nulo = fromJson(toJson(header(2, 5, 10, kNulo)));
    // A NULL reading must come back as a null with a type, or it would look like a record without
    // a reading.
    EXPECT_TRUE(nulo.read.isValid() && nulo.read.isNull());
    EXPECT_EQ(autorDaLeitura(nulo.wrote), (Autor{kRun, 2, 5}));
    // An ordinary meter reading must not pass for a mark, or the audit would name an author for a
    // value no worker wrote.
    EXPECT_EQ(autorDaLeitura(28841.0), std::nullopt);
    // The largest mark fits the reading's column, NUMBER(12,1).
    EXPECT_LT(leituraMarcada(99, 99, 999999), 1e11);
    // All three parts are recovered at the top of their ranges too.
    EXPECT_EQ(autorDaLeitura(leituraMarcada(99, 99, 999999)), (Autor{99, 99, 999999}));
    // The highest mark of one run stays below the lowest of the next, so marks of different runs
    // cannot be confused.
    EXPECT_LT(leituraMarcada(kRun, 99, 999999), leituraMinima(kRun + 1));
}
