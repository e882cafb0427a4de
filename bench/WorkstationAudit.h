#pragma once

// What the workstations of bench_workstations did and were told, and the check of the database
// against it at the end. Each workstation writes its records as one JSON object per line; the
// parent reads them back, reads what the database holds, and counts what went wrong.

#include <optional>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace workstations {

// What a workstation was told after an action.
enum class Outcome {
    Done,       // a read (a refresh, an opened order, a print) that ended normally
    Stored,     // a write that the product reported as stored
    Renumbered, // a new order stored under another number than the one drawn, and the user told so
    Stale,      // refused: changed by another user since it was read (db::StaleRow)
    Busy,       // refused: another workstation held what it needed (db::Busy)
    Refused,    // another designed refusal: a validation or a rule's message
    Error,      // anything else the user was shown
};
QString outcomeName(Outcome outcome);
Outcome outcomeFromName(const QString &name);
bool stored(Outcome outcome);

// How far an order is closed: open (new or open), pre-closed, closed.
enum Nivel { Aberta = 0, PreEncerrada = 1, Encerrada = 2 };

// One action of one workstation.
struct Record
{
    int run = 0; // the bench's run on this database: its marks are its own
    int worker = 0;
    qint64 seq = 0; // the workstation's action count; with `worker` it names the action
    QString kind;   // refresh_today, refresh_month, refresh_equipment, open, save, create,
                    // preclose, undo_preclose, close, reopen, print
    Outcome outcome = Outcome::Done;
    double ms = 0;    // what the user waited
    qint64 at = 0;    // when it began, milliseconds since the epoch
    QString message;  // the refusal or error the user read
    qint64 order = 0; // the order acted on; a creation's: the number it was stored under
    // A save: which part of the order it changed, what it read there and what it wrote.
    QString variant; // "header" (the meter reading) or "service" (a requested service's text)
    QVariant read;
    QVariant wrote;
    qint64 item = 0; // the requested service changed
    // A creation: the number drawn when the editor opened, and what its two requested services were told.
    qint64 drawn = 0;
    QList<Outcome> services;
    // A closing operation: how far the order was closed as the workstation read it.
    int readLevel = -1;
    // Told first that another workstation had the order open in its editor (and went on).
    bool openElsewhere = false;
    // A save refused as changed by another workstation, whose clerk kept what was typed ("Manter o
    // que digitei") and saved again: `read` is then the value the refusal showed as stored.
    bool kept = false;
};

QJsonObject toJson(const Record &record);
Record fromJson(const QJsonObject &object);

// The marks a workstation writes, which tell whose action stored a value. A run's marks differ from
// every other run's on the same database (runs 1 to 99).
// A reading written by a save or a creation: 10,000,000,000 + run * 100,000,000 + worker * 1,000,000
// + action.
double leituraMarcada(int run, int worker, qint64 seq);
// The readings of one run: from `leituraMinima(run)` up to, not including, `leituraMinima(run + 1)`.
double leituraMinima(int run);
struct Autor
{
    int run = 0;
    int worker = 0;
    qint64 seq = 0;
    bool operator==(const Autor &) const = default;
};
// Whose action wrote a reading; none for a reading no workstation wrote.
std::optional<Autor> autorDaLeitura(const QVariant &leitura);
QString textoCriacao(int run, int worker, qint64 seq, int servico); // "BENCH C 2.3.17/1"
QString textoServico(int run, int worker, qint64 seq);              // "BENCH S 2.3.17"
QString textoEncerramento(int run, int worker, qint64 seq);         // "BENCH E 2.3.17"
// The LIKE pattern of the texts of one run.
QString padraoTextos(int run);

// What the database holds.
struct OrderFact
{
    int level = Aberta;
    QVariant leitura;   // ULTIMO_ODOMETRO_HORIMETRO
    QString observacao; // OBSERVACAO_ENCERRAMENTO
};
struct ItemFact
{
    qint64 order = 0;
    QString servico;
};
struct Facts
{
    // How far each order within the workstations' reach was closed before they began.
    QHash<qint64, int> initialLevel;
    // At the end: the orders the records name or that hold a mark, the requested services the records
    // name or that hold a mark. An order or item missing here is not in the database.
    QHash<qint64, OrderFact> orders;
    QHash<qint64, ItemFact> items;
};

struct Counts
{
    qint64 actions = 0;
    qint64 lost = 0;
    qint64 duplicated = 0;
    qint64 silentOverwrites = 0;
    qint64 errors = 0;
    qint64 refusedStale = 0;
    qint64 refusedBusy = 0;
    qint64 refusedOther = 0;
    qint64 openElsewhere = 0;    // actions told first that another workstation had the order open
    qint64 keptAfterRefusal = 0; // saves stored after "Manter o que digitei"
};

struct AuditResult
{
    Counts counts;
    QStringList findings; // one line per fault counted, saying which order and which actions
};

// The orders and requested services whose final state the audit needs, besides those holding a mark.
QList<qint64> ordersNamed(const QVector<Record> &records);
QList<qint64> itemsNamed(const QVector<Record> &records);

AuditResult audit(const QVector<Record> &records, const Facts &facts);

// Nearest-rank percentile of `values` (sorted ascending), q in (0, 1].
double percentile(const QVector<double> &sorted, double q);

} // namespace workstations
