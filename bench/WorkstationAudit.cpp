/*
 * Judges a benchmark run by setting what its workers were told about their actions against what
 * the database holds afterwards. The marker functions put run, worker and action number into
 * readings and texts, so that a stored value leads back to the action that wrote it. Records
 * travel as JSON through toJson and fromJson; audit then takes them with the database's facts and
 * checks creations, chains of saves and closing levels in turn, adding to one set of counts and
 * findings. Nothing here queries the database: the facts must be collected once the workers have
 * stopped writing.
 */
#include "WorkstationAudit.h"

#include <algorithm>
#include <cmath>
#include <QJsonArray>
#include <QSet>

namespace workstations {

namespace {

// The decimal fields of a marked reading: two digits for the worker, six for the action number. A
// worker of 100 or more, or a number of 1,000,000 or more, would spill into the field on its left
// and name another author. Run 3, worker 12, action 45 give 10,000,000,000 + 300,000,000 +
// 12,000,000 + 45 = 10,312,000,045.
constexpr qint64 kBaseLeitura = 10000000000;
constexpr qint64 kPorRun = 100000000;
constexpr qint64 kPorWorker = 1000000;

// One table for both directions, so a name written to JSON reads back as the same outcome. An
// outcome without a row here would be written as an empty name and read back as Error.
const struct
{
    Outcome outcome;
    const char *name;
} kOutcomes[] = {
    {Outcome::Done, "done"},   {Outcome::Stored, "stored"}, {Outcome::Renumbered, "renumbered"},
    {Outcome::Stale, "stale"}, {Outcome::Busy, "busy"},     {Outcome::Refused, "refused"},
    {Outcome::Error, "error"},
};

// The kinds that move an order between levels; the level check in audit skips the others, so a new
// closing operation has to be added here and to the tallies there.
bool closingKind(const QString &kind)
{
    return kind == QLatin1String("preclose") || kind == QLatin1String("undo_preclose") ||
           kind == QLatin1String("close") || kind == QLatin1String("reopen");
}

// Names an action in the findings as kind, worker and number, such as "close 12.45". The run is
// left out.
QString who(const Record &r)
{
    return QStringLiteral("%1 %2.%3").arg(r.kind).arg(r.worker).arg(r.seq);
}

// A value as the chains compare it: a reading to one decimal, a text as it stands, null apart.
QString chave(const QVariant &v)
{
    // The leading control character keeps a null from comparing equal to a text that reads "null".
    if (v.isNull() || !v.isValid()) return QStringLiteral("\x01null");
    if (v.typeId() == QMetaType::QString) return v.toString();
    // A fixed format makes equal readings give equal keys whether they came as integers or
    // doubles: 1234 and 1234.04 both become "1234.0".
    return QString::number(v.toDouble(), 'f', 1);
}

// The stored saves of one value (an order's reading, a requested service's text) must form one
// chain: each read what the one before it wrote, the last wrote what the database holds. Two stored
// saves that read the same value wrote over each other without a refusal; a stored save that no
// later save read and whose value is not held was lost; a held or read value written by a save that
// was refused landed although the user was told otherwise.
void checkChain(const QString &what, const QVector<const Record *> &saves,
                const QHash<QString, const Record *> &refusedByWrote, const std::optional<QString> &held,
                AuditResult &result)
{
    // byRead brings forks together; byWrote leads from a value back to the save that wrote it.
    // Where two saves wrote the same value, the later one in `saves` takes the entry. Both hold
    // pointers into the caller's records, which must stay in place meanwhile.
    QHash<QString, QVector<const Record *>> byRead;
    QHash<QString, const Record *> byWrote;
    for (const Record *s : saves) {
        byRead[chave(s->read)] << s;
        byWrote.insert(chave(s->wrote), s);
    }
    qint64 forks = 0;
    for (auto it = byRead.cbegin(); it != byRead.cend(); ++it) {
        if (it->size() < 2) continue;
        // One save may rightly follow a value, so a group counts one less than its size: three
        // saves that read 100.0 add 2.
        forks += it->size() - 1;
        QStringList names;
        for (const Record *s : *it)
            names << who(*s);
        result.findings << QStringLiteral("silent_overwrite %1: %2 read the same value (%3) and were all "
                                          "stored")
                               .arg(what, names.join(QStringLiteral(", ")), it.key());
    }
    result.counts.silentOverwrites += forks;
    // A refused value that a stored save went on from must have been in the database for a while,
    // even if it is no longer held now.
    for (const Record *s : saves)
        if (const Record *refused = refusedByWrote.value(chave(s->read))) {
            ++result.counts.errors;
            result.findings << QStringLiteral("error %1: %2 read the value of %3, which was told %4")
                                   .arg(what, who(*s), who(*refused), outcomeName(refused->outcome));
        }
    // Comes before the test for no saves, because a refused save may be the sole one there was.
    // Returning here keeps the same held value from being counted as lost as well.
    if (held)
        if (const Record *refused = refusedByWrote.value(*held)) {
            ++result.counts.errors;
            result.findings << QStringLiteral("error %1: holds the value of %2, which was told %3")
                                   .arg(what, who(*refused), outcomeName(refused->outcome));
            return;
        }
    // Without stored saves nothing was promised, so a missing row or an unknown value is no loss.
    if (saves.isEmpty()) return;
    if (!held) {
        ++result.counts.lost;
        result.findings << QStringLiteral("lost %1: no longer in the database after %2 stored saves")
                               .arg(what)
                               .arg(saves.size());
        return;
    }
    if (!byWrote.contains(*held)) {
        ++result.counts.lost;
        result.findings << QStringLiteral("lost %1: holds %2, which none of its %3 stored saves wrote")
                               .arg(what, *held)
                               .arg(saves.size());
        return;
    }
    QSet<const Record *> chained;
    // Walks back from the held value, from each save to the one that wrote what it read, and ends
    // at a value no stored save wrote, such as the one from before the run. The set also ends a
    // loop, as when a text goes from A to B and back to A.
    for (const Record *s = byWrote.value(*held); s && !chained.contains(s); s = byWrote.value(chave(s->read)))
        chained.insert(s);
    // Forks are already counted as overwrites and are taken off here. Two saves that both read
    // 100.0, one of them held: 2 - 1 - 1 = 0 lost. Three saves in a row with the second one's
    // value held: 3 - 2 - 0 = 1 lost, the third.
    const qint64 unchained = saves.size() - chained.size() - forks;
    if (unchained > 0) {
        result.counts.lost += unchained;
        QStringList names;
        // Lists whatever the walk did not reach, overwritten saves included, so there may be more
        // names than the number added to the count.
        for (const Record *s : saves)
            if (!chained.contains(s)) names << who(*s);
        result.findings << QStringLiteral("lost %1: stored saves left out of its history: %2")
                               .arg(what, names.join(QStringLiteral(", ")));
    }
}

} // namespace

QString outcomeName(Outcome outcome)
{
    for (const auto &o : kOutcomes)
        if (o.outcome == outcome) return QLatin1String(o.name);
    return {};
}

Outcome outcomeFromName(const QString &name)
{
    for (const auto &o : kOutcomes)
        if (name == QLatin1String(o.name)) return o.outcome;
    // An unknown or missing name becomes Error, so a damaged record shows up in the audit instead
    // of passing as a success.
    return Outcome::Error;
}

// The outcomes after which the audit expects to find the write in the database. Done is not among
// them.
bool stored(Outcome outcome)
{
    return outcome == Outcome::Stored || outcome == Outcome::Renumbered;
}

// Optional fields are left out at their defaults, and fromJson restores the same defaults for
// missing keys; the two must change together.
QJsonObject toJson(const Record &r)
{
    QJsonObject o{{QStringLiteral("run"), r.run},
                  {QStringLiteral("worker"), r.worker},
                  {QStringLiteral("seq"), r.seq},
                  {QStringLiteral("kind"), r.kind},
                  {QStringLiteral("outcome"), outcomeName(r.outcome)},
                  {QStringLiteral("ms"), r.ms},
                  {QStringLiteral("at"), r.at}};
    if (!r.message.isEmpty()) o.insert(QStringLiteral("message"), r.message);
    if (r.order) o.insert(QStringLiteral("order"), r.order);
    if (!r.variant.isEmpty()) o.insert(QStringLiteral("variant"), r.variant);
    // Three states are kept apart: an invalid value is not written, a null one is written as JSON
    // null, anything else as its value.
    if (r.read.isValid())
        o.insert(QStringLiteral("read"), r.read.isNull() ? QJsonValue() : QJsonValue::fromVariant(r.read));
    if (r.wrote.isValid()) o.insert(QStringLiteral("wrote"), QJsonValue::fromVariant(r.wrote));
    if (r.item) o.insert(QStringLiteral("item"), r.item);
    if (r.drawn) o.insert(QStringLiteral("drawn"), r.drawn);
    // The position matters: entry k is the outcome of requested service k + 1, the number that
    // stands in its text.
    if (!r.services.isEmpty()) {
        QJsonArray services;
        for (Outcome s : r.services)
            services << outcomeName(s);
        o.insert(QStringLiteral("services"), services);
    }
    if (r.readLevel >= 0) o.insert(QStringLiteral("read_level"), r.readLevel);
    if (r.openElsewhere) o.insert(QStringLiteral("open_elsewhere"), true);
    if (r.kept) o.insert(QStringLiteral("kept"), true);
    return o;
}

Record fromJson(const QJsonObject &o)
{
    Record r;
    r.run = o.value(QStringLiteral("run")).toInt();
    r.worker = o.value(QStringLiteral("worker")).toInt();
    r.seq = o.value(QStringLiteral("seq")).toInteger();
    r.kind = o.value(QStringLiteral("kind")).toString();
    r.outcome = outcomeFromName(o.value(QStringLiteral("outcome")).toString());
    r.ms = o.value(QStringLiteral("ms")).toDouble();
    r.at = o.value(QStringLiteral("at")).toInteger();
    r.message = o.value(QStringLiteral("message")).toString();
    r.order = o.value(QStringLiteral("order")).toInteger();
    r.variant = o.value(QStringLiteral("variant")).toString();
    // A null read is a value read as null; a missing one was not recorded.
    if (o.contains(QStringLiteral("read"))) {
        const QJsonValue v = o.value(QStringLiteral("read"));
        // A typed null is valid yet null, so the chains see it as a value read and toJson writes
        // it as null again.
        r.read = v.isNull() ? QVariant(QMetaType(QMetaType::Double)) : v.toVariant();
    }
    if (o.contains(QStringLiteral("wrote"))) r.wrote = o.value(QStringLiteral("wrote")).toVariant();
    r.item = o.value(QStringLiteral("item")).toInteger();
    r.drawn = o.value(QStringLiteral("drawn")).toInteger();
    for (const QJsonValue &s : o.value(QStringLiteral("services")).toArray())
        r.services << outcomeFromName(s.toString());
    // The default has to be -1, since toJson leaves out negative levels and a plain 0 would pass
    // for a level that was read.
    r.readLevel = o.value(QStringLiteral("read_level")).toInt(-1);
    r.openElsewhere = o.value(QStringLiteral("open_elsewhere")).toBool();
    r.kept = o.value(QStringLiteral("kept")).toBool();
    return r;
}

// The sum stays far below 2^53 for ordinary run numbers, so the double holds it exactly and
// autorDaLeitura can take it apart again.
double leituraMarcada(int run, int worker, qint64 seq)
{
    return double(kBaseLeitura + qint64(run) * kPorRun + qint64(worker) * kPorWorker + seq);
}

// The lowest reading the run can write, that of worker 0 and action 0: 10,300,000,000 for run 3.
double leituraMinima(int run)
{
    return double(kBaseLeitura + qint64(run) * kPorRun);
}

// The reverse of leituraMarcada. A result tells what the digits say, not that such an action took
// place; the caller still has to find the record.
std::optional<Autor> autorDaLeitura(const QVariant &leitura)
{
    if (leitura.isNull() || !leitura.isValid()) return std::nullopt;
    const double v = leitura.toDouble();
    // Readings below the base or with a fraction were not made by leituraMarcada.
    if (v < kBaseLeitura || v != std::floor(v)) return std::nullopt;
    const qint64 resto = qint64(v) - kBaseLeitura;
    // For 10,312,000,045 the rest is 312,000,045: run 3, then 12,000,045 / 1,000,000 = worker 12,
    // and 45 left as the action.
    return Autor{int(resto / kPorRun), int(resto % kPorRun / kPorWorker), resto % kPorWorker};
}

// Gives for instance "BENCH C 3.12.45/1"; `servico` counts from 1. The audit rebuilds this text to
// find the service again, so any change of form has to hold for both uses.
QString textoCriacao(int run, int worker, qint64 seq, int servico)
{
    return QStringLiteral("BENCH C %1.%2.%3/%4").arg(run).arg(worker).arg(seq).arg(servico);
}

QString textoServico(int run, int worker, qint64 seq)
{
    return QStringLiteral("BENCH S %1.%2.%3").arg(run).arg(worker).arg(seq);
}

// Written as the remarks of a closing, for instance "BENCH E 3.12.45", which lets the audit tell
// whose closing an order holds.
QString textoEncerramento(int run, int worker, qint64 seq)
{
    return QStringLiteral("BENCH E %1.%2.%3").arg(run).arg(worker).arg(seq);
}

// Read as an SQL LIKE pattern, "_" stands for the letter C, S or E and the last "%" for the
// remainder. The dot after the run keeps run 3 from matching the texts of run 30.
QString padraoTextos(int run)
{
    return QStringLiteral("BENCH _ %1.%").arg(run);
}

// The orders whose facts the audit needs, without repeats and in ascending order. A number of 0
// means that the record names none. Drawn numbers are included even where the creation ended under
// another.
QList<qint64> ordersNamed(const QVector<Record> &records)
{
    QSet<qint64> orders;
    for (const Record &r : records) {
        if (r.order) orders.insert(r.order);
        if (r.drawn) orders.insert(r.drawn);
    }
    QList<qint64> list(orders.cbegin(), orders.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QList<qint64> itemsNamed(const QVector<Record> &records)
{
    QSet<qint64> items;
    for (const Record &r : records)
        if (r.item) items.insert(r.item);
    QList<qint64> list(items.cbegin(), items.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// Keeps pointers into `records` throughout, so the vector must not change during the call. The
// checks are independent: one action may add to several counts.
AuditResult audit(const QVector<Record> &records, const Facts &facts)
{
    AuditResult result;
    Counts &c = result.counts;
    QHash<QPair<int, qint64>, const Record *> byAction; // this run's actions by worker and number
    // Counts refusals and errors; the outcomes left to the default are successes, which are
    // checked against the facts further down.
    const auto tally = [&](const Record &r, Outcome o, const QString &what) {
        switch (o) {
        case Outcome::Stale:
            ++c.refusedStale;
            break;
        case Outcome::Busy:
            ++c.refusedBusy;
            break;
        case Outcome::Refused:
            ++c.refusedOther;
            break;
        case Outcome::Error:
            ++c.errors;
            result.findings << QStringLiteral("error %1%2: %3").arg(who(r), what, r.message);
            break;
        default:
            break;
        }
    };
    for (const Record &r : records) {
        ++c.actions;
        if (r.openElsewhere) ++c.openElsewhere;
        // Its value joins the chain below by what the refusal showed: written over only once read.
        if (r.kept && stored(r.outcome)) ++c.keptAfterRefusal;
        byAction.insert({r.worker, r.seq}, &r);
        tally(r, r.outcome, QString());
        // Requested services have outcomes of their own, so one creation can add several refusals.
        for (int k = 0; k < r.services.size(); ++k)
            tally(r, r.services[k], QStringLiteral(" (requested service %1)").arg(k + 1));
    }

    // ---- creations: each stored once, under the number it was told, with its requested services
    QHash<qint64, QVector<const Record *>> creationsByNumber;
    for (const Record &r : records) {
        if (r.kind != QLatin1String("create")) continue;
        if (stored(r.outcome)) creationsByNumber[r.order] << &r;
    }
    QHash<QPair<int, qint64>, QVector<qint64>> heldByCreation; // orders whose reading is a creation's
    // byAction is keyed without the run, hence the comparison of runs: a reading left by another
    // run may carry the same worker and number. Orders whose reading a later save replaced are not
    // found this way.
    for (auto it = facts.orders.cbegin(); it != facts.orders.cend(); ++it)
        if (const auto autor = autorDaLeitura(it->leitura))
            if (const Record *r = byAction.value({autor->worker, autor->seq});
                r && r->run == autor->run && r->kind == QLatin1String("create"))
                heldByCreation[{autor->worker, autor->seq}] << it.key();
    // One text may lead to several items, which is how repeated services show.
    QHash<QString, QVector<qint64>> itemsByText;
    for (auto it = facts.items.cbegin(); it != facts.items.cend(); ++it)
        itemsByText[it->servico] << it.key();
    // A creation's requested service whose text a later stored save replaced is followed by that
    // service's own history below.
    QSet<QString> replacedTexts;
    for (const Record &r : records)
        if (r.kind == QLatin1String("save") && r.variant == QLatin1String("service") && stored(r.outcome))
            replacedTexts.insert(r.read.toString());

    for (auto it = creationsByNumber.cbegin(); it != creationsByNumber.cend(); ++it) {
        if (it->size() > 1) {
            // Three creations told the same number add 2, as one of them may rightly own it.
            c.duplicated += it->size() - 1;
            QStringList names;
            for (const Record *r : *it)
                names << who(*r);
            result.findings << QStringLiteral("duplicated order %1: told to %2")
                                   .arg(it.key())
                                   .arg(names.join(QStringLiteral(", ")));
        }
    }
    for (const Record &r : records) {
        if (r.kind != QLatin1String("create")) continue;
        const QPair<int, qint64> acao{r.worker, r.seq};
        const QVector<qint64> held = heldByCreation.value(acao);
        // A creation that was refused or failed must have left no order behind. The checks below
        // expect a stored one, so they are skipped.
        if (!stored(r.outcome)) {
            if (!held.isEmpty()) {
                ++c.errors;
                result.findings << QStringLiteral("error %1: told %2, yet stored as order %3")
                                       .arg(who(r), outcomeName(r.outcome))
                                       .arg(held.first());
            }
            continue;
        }
        // An order carrying this creation's reading under a number it was not told is a second
        // copy: told 501 and found under 501 and 502, it counts once.
        for (qint64 numero : held)
            if (numero != r.order) {
                ++c.duplicated;
                result.findings << QStringLiteral("duplicated %1: told order %2, also stored as order %3")
                                       .arg(who(r))
                                       .arg(r.order)
                                       .arg(numero);
            }
        // Looks for the number and not the reading, which a later header save may have replaced.
        // Without the order, its services are not reported one by one.
        if (!facts.orders.contains(r.order)) {
            ++c.lost;
            result.findings
                << QStringLiteral("lost %1: order %2 is not in the database").arg(who(r)).arg(r.order);
            continue;
        }
        for (int k = 0; k < r.services.size(); ++k) {
            const QString texto = textoCriacao(r.run, r.worker, r.seq, k + 1);
            const QVector<qint64> itens = itemsByText.value(texto);
            if (stored(r.services[k]) && itens.isEmpty() && !replacedTexts.contains(texto)) {
                ++c.lost;
                result.findings << QStringLiteral("lost %1: requested service \"%2\" is not in the database")
                                       .arg(who(r), texto);
            }
            if (!stored(r.services[k]) && !itens.isEmpty()) {
                ++c.errors;
                result.findings << QStringLiteral("error %1: requested service \"%2\" told %3, yet stored")
                                       .arg(who(r), texto, outcomeName(r.services[k]));
            }
            // Starts at 1 because the first copy is the rightful one; three copies add 2.
            for (int i = 1; i < itens.size(); ++i) {
                ++c.duplicated;
                result.findings << QStringLiteral("duplicated %1: requested service \"%2\" stored %3 times")
                                       .arg(who(r), texto)
                                       .arg(itens.size());
            }
            // A service under the wrong order counts here in addition to any extra copies counted
            // above.
            for (qint64 item : itens)
                if (facts.items.value(item).order != r.order) {
                    ++c.duplicated;
                    result.findings << QStringLiteral("duplicated %1: requested service \"%2\" stored under "
                                                      "order %3 instead of %4")
                                           .arg(who(r), texto)
                                           .arg(facts.items.value(item).order)
                                           .arg(r.order);
                }
        }
    }

    // ---- the header saves of each order, chained by the reading each read and wrote
    QHash<qint64, QVector<const Record *>> headerSaves, serviceSaves;
    // Refused saves are kept by the value they tried to write, so checkChain can recognise one
    // that landed all the same.
    QHash<qint64, QHash<QString, const Record *>> refusedHeader, refusedService;
    for (const Record &r : records) {
        if (r.kind != QLatin1String("save")) continue;
        const bool header = r.variant == QLatin1String("header");
        // A save that is not of the header is taken as one of a requested service and is followed
        // by its item, not its order.
        const qint64 key = header ? r.order : r.item;
        if (stored(r.outcome))
            (header ? headerSaves : serviceSaves)[key] << &r;
        else
            (header ? refusedHeader : refusedService)[key].insert(chave(r.wrote), &r);
    }
    // Also where no save was stored: a refused one must not have landed.
    QSet<qint64> headerOrders(headerSaves.keyBegin(), headerSaves.keyEnd());
    headerOrders.unite(QSet<qint64>(refusedHeader.keyBegin(), refusedHeader.keyEnd()));
    for (qint64 order : std::as_const(headerOrders)) {
        // A missing order passes no value at all, while an order with a null reading passes the
        // key for null; checkChain treats the first as lost.
        const auto fact = facts.orders.constFind(order);
        checkChain(QStringLiteral("order %1 reading").arg(order), headerSaves.value(order),
                   refusedHeader.value(order),
                   fact == facts.orders.cend() ? std::nullopt : std::optional<QString>(chave(fact->leitura)),
                   result);
    }
    QSet<qint64> serviceItems(serviceSaves.keyBegin(), serviceSaves.keyEnd());
    serviceItems.unite(QSet<qint64>(refusedService.keyBegin(), refusedService.keyEnd()));
    for (qint64 item : std::as_const(serviceItems)) {
        const auto fact = facts.items.constFind(item);
        // The text goes in as it stands, since chave leaves strings unchanged.
        checkChain(QStringLiteral("requested service %1 text").arg(item), serviceSaves.value(item),
                   refusedService.value(item),
                   fact == facts.items.cend() ? std::nullopt : std::optional<QString>(fact->servico), result);
    }

    // ---- closing: the stored operations of an order must lead from where it began to where it is
    struct Ops
    {
        int pre = 0, undo = 0, close = 0, reopen = 0;
    };
    QHash<qint64, Ops> storedOps, otherOps;
    QHash<qint64, const Record *> firstOp;
    QHash<qint64, QVector<const Record *>> storedCloses, otherCloses;
    QSet<qint64> written; // orders some stored write went to
    QSet<qint64> created;
    for (const Record &r : records) {
        if (r.kind == QLatin1String("create") && stored(r.outcome)) created.insert(r.order);
        if (r.kind == QLatin1String("save") && r.variant == QLatin1String("header") && stored(r.outcome))
            written.insert(r.order);
        if (!closingKind(r.kind)) continue;
        // Refused and failed operations are tallied apart, to explain a level that the stored ones
        // do not account for.
        Ops &ops = (stored(r.outcome) ? storedOps : otherOps)[r.order];
        if (r.kind == QLatin1String("preclose")) ++ops.pre;
        if (r.kind == QLatin1String("undo_preclose")) ++ops.undo;
        if (r.kind == QLatin1String("reopen")) ++ops.reopen;
        if (r.kind == QLatin1String("close")) {
            ++ops.close;
            (stored(r.outcome) ? storedCloses : otherCloses)[r.order] << &r;
        }
        // An order only refused operations went to is looked at where it is known how it began.
        if (facts.initialLevel.contains(r.order)) written.insert(r.order);
        if (stored(r.outcome)) {
            written.insert(r.order);
            // Keeps the earliest stored operation by its time, not by its place in the list, since
            // records of several workers may be mixed. On a tie the one met first stays.
            const Record *&first = firstOp[r.order];
            if (!first || r.at < first->at) first = &r;
        }
    }
    for (qint64 order : std::as_const(written)) {
        const auto fact = facts.orders.constFind(order);
        if (fact == facts.orders.cend()) continue; // counted as lost above where it was stored
        // The starting level comes from the facts if they have it; otherwise a created order
        // starts at Aberta, and another starts at the level its first stored operation read. Where
        // none of this applies, Aberta is assumed.
        int inicio = Aberta;
        if (facts.initialLevel.contains(order))
            inicio = facts.initialLevel.value(order);
        else if (!created.contains(order) && firstOp.contains(order))
            inicio = firstOp.value(order)->readLevel;
        // The differences between the change of level seen and the one the stored operations add
        // up to, d1 for reaching PreEncerrada and d2 for Encerrada. An order that goes from Aberta
        // to PreEncerrada with one stored closing has d2 = 0 - 0 - (1 - 0) = -1: that closing left
        // no trace.
        const Ops s = storedOps.value(order);
        const int d1 = int(fact->level >= PreEncerrada) - int(inicio >= PreEncerrada) - (s.pre - s.undo);
        const int d2 = int(fact->level == Encerrada) - int(inicio == Encerrada) - (s.close - s.reopen);
        if (d1 != 0 || d2 != 0) {
            const Ops o = otherOps.value(order);
            // If refused operations could make up both differences, one of them is taken to have
            // landed and it is an error; otherwise a stored operation was written over. A d2 of -1
            // needs at least one refused reopening.
            const bool refusedLanded = d1 >= -o.undo && d1 <= o.pre && d2 >= -o.reopen && d2 <= o.close;
            ++(refusedLanded ? c.errors : c.silentOverwrites);
            result.findings << QStringLiteral("%1 order %2: began at level %3, ends at level %4, stored "
                                              "pre-closings %5, undone %6, closings %7, reopenings %8")
                                   .arg(refusedLanded ? QStringLiteral("error")
                                                      : QStringLiteral("silent_overwrite"))
                                   .arg(order)
                                   .arg(inicio)
                                   .arg(fact->level)
                                   .arg(s.pre)
                                   .arg(s.undo)
                                   .arg(s.close)
                                   .arg(s.reopen);
            // With the levels already wrong, the remarks would report the same trouble twice.
            continue;
        }
        // A closed order keeps the remarks of a closing that was stored.
        const QVector<const Record *> closes = storedCloses.value(order);
        if (fact->level != Encerrada || closes.isEmpty()) continue;
        const auto closedBy = [&fact](const QVector<const Record *> &list) -> const Record * {
            for (const Record *r : list)
                if (textoEncerramento(r->run, r->worker, r->seq) == fact->observacao) return r;
            return nullptr;
        };
        // Any stored closing will do, not just the latest, as an order may be closed, reopened and
        // closed again.
        if (closedBy(closes)) continue;
        if (const Record *refused = closedBy(otherCloses.value(order))) {
            ++c.errors;
            result.findings << QStringLiteral("error order %1: holds the remarks of %2, which was told %3")
                                   .arg(order)
                                   .arg(who(*refused), outcomeName(refused->outcome));
        } else {
            ++c.silentOverwrites;
            result.findings << QStringLiteral("silent_overwrite order %1: closed with remarks \"%2\", which "
                                              "no stored closing wrote")
                                   .arg(order)
                                   .arg(fact->observacao);
        }
    }
    return result;
}

// Takes the nearest rank, so the result is a measured value and not one in between. `sorted` must
// be ascending and `q` a fraction from 0 to 1; an empty list gives 0.
double percentile(const QVector<double> &sorted, double q)
{
    if (sorted.isEmpty()) return 0;
    // Ranks count from 1: of 10 values, q = 0.95 gives ceil(9.5) = 10, the last one. The clamp
    // below turns the rank 0 of q = 0 into the first value.
    const qsizetype rank = qsizetype(std::ceil(q * double(sorted.size())));
    return sorted.at(std::clamp<qsizetype>(rank, 1, sorted.size()) - 1);
}

} // namespace workstations
