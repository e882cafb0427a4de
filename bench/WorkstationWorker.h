#pragma once

// One workstation of bench_workstations: a process of its own with its own database session, opening
// the workbench through the library's entry points as the host does and working in it as a clerk
// does, in a seeded random mix, recording what it did and what it was told.

#include <QString>
#include <QStringList>
#include <QVector>

namespace workstations {

struct WorkerOptions
{
    int id = 0;
    int run = 1;    // the bench's run on this database, in the marks this workstation writes
    QString server; // "postgresql:CONNINFO" or a SQLite file
    QString user = QStringLiteral("DEMO");
    int seconds = 20;
    quint64 seed = 1;
    QString log; // where the records go, one JSON object per line
    QString pdf; // the file the prints are written to
    int pauseMinMs = 200;
    int pauseMaxMs = 1000;
    // What the clerk types: equipment in the yard (new orders and the equipment filter), active
    // employees (requester and responsible), maintenance types.
    QVector<qint64> equipment;
    QVector<qint64> people;
    QVector<qint64> types;
    // Actions left out of the mix (refresh_today, refresh_month, refresh_equipment, edit, create,
    // preclose, undo_preclose, close, reopen, print).
    QStringList skip;
};

// Opens the session and the workbench, says "ready" on the standard output, waits for "go" on the
// standard input, works for the given seconds and closes. The exit status is 0 unless it could not
// begin.
int runWorker(const WorkerOptions &options);

} // namespace workstations
