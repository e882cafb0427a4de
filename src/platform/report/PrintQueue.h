#pragma once

#include "platform/report/Output.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QPrinter;

namespace report {

// How a job prints, as the print dialog leaves it: copies, their collation, the sides of the sheet,
// and the print server's own options the dialog offers (pages per sheet, banners, priority...).
struct JobOptions
{
    int copies = 1;
    bool collate = true;
    QByteArray sides; // the server's "sides"; empty: the queue's own
    QList<QPair<QByteArray, QByteArray>> more;

    static JobOptions of(QPrinter &printer);
};

// A job that the print server took whole.
struct PrintJob
{
    int id = 0;
    QString queue;
    bool waiting = false; // the queue is stopped: the job waits in it until the printer is started
    int pages = 0;
    // What the user is told of a waiting job; empty otherwise.
    QString notice() const;
};

// Sends the pages as one PDF document, each page with its own paper and orientation, to the queue
// `queue` of the system's print server (empty: the default queue). The queue is looked at first, so
// a missing or refusing queue or a server that does not answer fails before any page is produced;
// the document goes to the server as it is produced and the job counts only once the server took all
// of it: a failure midway cancels it, and nothing prints. Throws Error with one Portuguese sentence
// that names the queue.
PrintJob printToQueue(const PageSource &pages, const QString &queue, const QString &title,
                      const JobOptions &options = {});
PrintJob printToQueue(Report &report, const QString &queue, const JobOptions &options = {});

// Why no queue can be chosen right now: the print server does not answer, it has no queue, or the
// default queue set for this user is not on it. Empty when there is a queue to choose.
QString printerProblem();

// The print server as the messages name it ("localhost:631").
QString printServerName();

} // namespace report
