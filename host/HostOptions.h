#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// What the suite executable was asked to do.
struct HostOptions
{
    QString database; // SQLite file; created with demo data when missing
    int language = 1; // 1 Portuguese, 2 Spanish, 3 English
    int company = 1;
    QString user = QStringLiteral("DEMO");
    bool modeless = false;
    QString screenshot;        // PNG of the screen once it is shown, then close
    QString plugin;            // the library; beside the executable by default
    QList<qint64> printOrders; // print these orders to `pdf` or a print queue instead of opening the screen
    QString pdf;
    bool toPrinter = false;   // --printer: to the queue `printer` of the print server
    QString printer;          // empty: the default queue
    int lockTimeoutMs = 5000; // how long the session's statements wait for another workstation's lock
    int serverTimeoutMs =
        30000; // how long a statement waits for the server's answer, or a lost session to come back
    bool printing() const { return !printOrders.isEmpty(); }
};

// Parses the command line. On --help returns nothing, with the usage in `message` and `*helpAsked` set;
// on an unknown or malformed option returns nothing, with the reason and the usage in `message`.
std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *message,
                                            bool *helpAsked = nullptr);

// Why an output file of the run (--pdf, --screenshot) may not be written: it is the database file or
// one of the engine's files beside it, by name or through a link. Empty when all may be written.
QString refusedOutput(const HostOptions &options);
