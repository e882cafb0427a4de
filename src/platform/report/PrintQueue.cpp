/*
 * Sends a report to a CUPS queue as a single PDF document and words the server's problems for the
 * user. printToQueue connects, checks the queue, creates the job, then streams the PDF through
 * JobDevice while the pages are still being pulled from their source, and closes the document.
 * These steps share one connection and must keep that order. A failure throws Error, and once a
 * job exists a scope guard cancels it on the way out. The error texts are chosen from the CUPS
 * client's last error, so they must be built before another CUPS call replaces it.
 */
#include "platform/report/PrintQueue.h"

#include "platform/report/Producer.h"
#include "platform/report/Report.h"

#include <cups/cups.h>

#include <QIODevice>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

// The print server is reached through its own client library (Qt's printing gives neither the job's
// number nor the server's refusal), on the server the environment names (CUPS_SERVER) or the
// machine's.
namespace report {

namespace {

// The dialog's server options, as Qt's print engine keeps them (name, value, name, value...).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// Frees exactly one destination, which is what cupsGetNamedDest returns. Lists from cupsGetDests2
// are freed with their own count instead.
struct DestFree
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestFree>;

QString quoted(const QString &queue)
{
    return QLatin1Char('"') + queue + QLatin1Char('"');
}

// A clause without capital or full stop, since serverDown sets it after a colon. The name is empty
// when the default queue was wanted and is not known yet.
QString notSent(const QString &queue)
{
    return queue.isEmpty() ? QStringLiteral("o relatório não foi enviado à impressora")
                           : QStringLiteral("o relatório não foi enviado à impressora %1").arg(quoted(queue));
}

[[noreturn]] void serverDown(const QString &queue)
{
    throw Error(QStringLiteral("O servidor de impressão (%1) não está respondendo: %2.")
                    .arg(printServerName(), notSent(queue)));
}

Connection connectToServer()
{
    // Either IP family will do; the connection is blocking and gives up after 30000 ms. The result
    // is null on failure, which callers must test.
    return Connection(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

bool serverUnreachable()
{
    // The status belongs to the latest CUPS call, so ask straight after the one that failed. The
    // internal error counts too, because the client library also uses it for failures on its own
    // side.
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// A missing option gives an empty string. So a queue that does not say whether it accepts jobs
// passes findQueue's check, and one without a state does not count as stopped.
QString option(const cups_dest_t &dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

// The queue a job goes to, checked: it exists and takes jobs. `queue` empty: the default one.
struct Queue
{
    QString name;
    QString instance;
    QString shown() const { return instance.isEmpty() ? name : name + QLatin1Char('/') + instance; }
};

Queue findQueue(http_t *http, const QString &wanted)
{
    Queue queue;
    const bool byDefault = wanted.trimmed().isEmpty();
    QString full = wanted.trimmed();
    if (byDefault) {
        // The user's own default (environment, options file) first, then the server's.
        const char *name = cupsGetDefault2(http);
        // No default name can have three causes, told apart by listing the queues: no list and no
        // server, a server without printers, or printers with none marked as default.
        if (!name) {
            cups_dest_t *dests = nullptr;
            const int count = cupsGetDests2(http, &dests);
            cupsFreeDests(count, dests);
            if (count == 0 && serverUnreachable()) serverDown({});
            throw Error(count == 0
                            ? QStringLiteral("Nenhuma impressora está instalada no servidor de impressão "
                                             "(%1): o relatório não foi impresso.")
                                  .arg(printServerName())
                            : QStringLiteral("Nenhuma impressora padrão está definida no servidor de "
                                             "impressão (%1): informe o nome da impressora.")
                                  .arg(printServerName()));
        }
        full = QString::fromUtf8(name);
    }
    // A name may carry an instance after the first slash: "laser/draft" gives name "laser" and
    // instance "draft", while "laser" leaves the instance empty.
    const qsizetype slash = full.indexOf(QLatin1Char('/'));
    queue.name = slash < 0 ? full : full.left(slash);
    queue.instance = slash < 0 ? QString() : full.mid(slash + 1);
    Destination dest(
        cupsGetNamedDest(http, queue.name.toUtf8().constData(),
                         queue.instance.isEmpty() ? nullptr : queue.instance.toUtf8().constData()));
    if (!dest) {
        if (serverUnreachable()) serverDown(queue.shown());
        throw Error(QStringLiteral("A impressora %1%2 não existe no servidor de impressão (%3): o relatório "
                                   "não foi impresso.")
                        .arg(byDefault ? QStringLiteral("padrão ") : QString(), quoted(queue.shown()),
                             printServerName()));
    }
    if (option(*dest, "printer-is-accepting-jobs") == QLatin1String("false"))
        throw Error(
            QStringLiteral("A impressora %1 não está aceitando trabalhos: o relatório não foi impresso.")
                .arg(quoted(queue.shown())));
    return queue;
}

// Looks the queue up afresh, since its state may have changed while the document was going out. A
// failed lookup counts as not stopped: by then the job has been delivered.
bool stopped(http_t *http, const Queue &queue)
{
    Destination dest(
        cupsGetNamedDest(http, queue.name.toUtf8().constData(),
                         queue.instance.isEmpty() ? nullptr : queue.instance.toUtf8().constData()));
    return dest && option(*dest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
}

// Call it right after the CUPS call that failed. The specific statuses come first, then a lost
// server, and what remains is shown in the server's own words.
[[noreturn]] void refused(const Queue &queue)
{
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
        throw Error(
            QStringLiteral("A impressora %1 não está aceitando trabalhos: o relatório não foi impresso.")
                .arg(quoted(queue.shown())));
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        throw Error(
            QStringLiteral("A impressora %1 não existe no servidor de impressão (%2): o relatório não "
                           "foi impresso.")
                .arg(quoted(queue.shown()), printServerName()));
    if (serverUnreachable()) serverDown(queue.shown());
    throw Error(QStringLiteral("A impressora %1 recusou o relatório (%2): nada foi impresso.")
                    .arg(quoted(queue.shown()), QString::fromUtf8(cupsLastErrorString())));
}

// The body of the job's document, sent to the server as the PDF writer makes it. The first failure
// is kept and every later write refused, since the writer does not look at what a write returns.
class JobDevice final : public QIODevice
{
public:
    explicit JobDevice(http_t *http) : m_http(http)
    {
        // Unbuffered, because m_pending already gathers the small writes into larger ones.
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Closing sends nothing: a remainder smaller than a chunk leaves only through finish.
    ~JobDevice() override { QIODevice::close(); }

    bool isSequential() const override { return true; }
    // Sends what is still held; false when any part did not reach the server.
    bool finish() { return send() && !m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed) return -1;
        m_pending.append(data, size);
        // Bytes count as written once they are held here. Two writes of 40000 bytes make one
        // request of 80000, because the first stays below the 65536 of kChunk.
        if (m_pending.size() >= kChunk && !send()) return -1;
        return size;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;

    bool send()
    {
        if (m_failed) return false;
        // While a document body is being sent the good answer is "continue"; another status means
        // the server has stopped taking it. With nothing held no call is made.
        if (!m_pending.isEmpty() && cupsWriteRequestData(m_http, m_pending.constData(),
                                                         size_t(m_pending.size())) != HTTP_STATUS_CONTINUE)
            m_failed = true;
        // Dropped after a failure too, since the job is then given up and not retried.
        m_pending.clear();
        return !m_failed;
    }

    http_t *m_http; // Not owned.
    QByteArray m_pending;
    bool m_failed = false;
};

} // namespace

QString printServerName()
{
    const QString server = QString::fromUtf8(cupsServer());
    // A local socket is this machine's server.
    if (server.startsWith(QLatin1Char('/'))) return QStringLiteral("localhost");
    // Host "printhost" with port 631 reads "printhost:631".
    return server + QLatin1Char(':') + QString::number(ippPort());
}

JobOptions JobOptions::of(QPrinter &printer)
{
    JobOptions options;
    options.copies = std::max(1, printer.copyCount());
    options.collate = printer.collateCopies();
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.sides = "one-sided";
        break;
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        options.sides = "two-sided-long-edge";
        break;
    case QPrinter::DuplexShortSide:
        options.sides = "two-sided-short-edge";
        break;
    }
    // Paper, orientation and pages come from the document itself; copies and sides from above.
    static const QList<QByteArray> ours = {"copies",      "Collate",   "collate",
                                           "media",       "landscape", "orientation-requested",
                                           "page-ranges", "sides",     "multiple-document-handling"};
    const QStringList list = printer.printEngine()->property(kCupsOptions).toStringList();
    // Steps through pairs; a last name without a value is left out. Of "sides", "one-sided",
    // "fit-to-page", "true" the first pair is skipped as one of ours and the second is kept.
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
        const QByteArray name = list.at(i).toUtf8();
        // printToQueue adds these last, and a repeated name replaces the earlier value in CUPS, so
        // letting one of ours through would override what was set above.
        if (!ours.contains(name)) options.more.append({name, list.at(i + 1).toUtf8()});
    }
    return options;
}

QString PrintJob::notice() const
{
    if (!waiting) return {};
    return QStringLiteral("O relatório foi enviado à impressora %1 (trabalho %2), mas ela está parada: o "
                          "trabalho aguarda na fila e será impresso quando a impressora for reativada.")
        .arg(quoted(queue))
        .arg(id);
}

// Checks the server, then whether it has queues, then the default one, and returns the first
// problem found or an empty string. Having no default is not a problem here, as another printer
// can still be chosen.
QString printerProblem()
{
    Connection http = connectToServer();
    if (!http)
        return QStringLiteral(
                   "O servidor de impressão (%1) não está respondendo: nenhuma impressora pode ser "
                   "usada agora; o relatório pode ser gravado em arquivo PDF.")
            .arg(printServerName());
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    cupsFreeDests(count, dests);
    if (count == 0)
        return QStringLiteral("Nenhuma impressora está instalada no servidor de impressão (%1): o relatório "
                              "pode ser gravado em arquivo PDF.")
            .arg(printServerName());
    if (const char *name = cupsGetDefault2(http.get())) {
        const QString full = QString::fromUtf8(name);
        const qsizetype slash = full.indexOf(QLatin1Char('/'));
        Destination dest(cupsGetNamedDest(http.get(),
                                          full.left(slash < 0 ? full.size() : slash).toUtf8().constData(),
                                          slash < 0 ? nullptr : full.mid(slash + 1).toUtf8().constData()));
        if (!dest)
            return QStringLiteral("A impressora padrão %1 não existe no servidor de impressão (%2): escolha "
                                  "outra impressora.")
                .arg(quoted(full), printServerName());
    }
    return {};
}

// The queue is checked before the first page is asked for, so a wrong name fails before the source
// is touched. An empty report is refused before a job exists.
PrintJob printToQueue(const PageSource &pages, const QString &wanted, const QString &title,
                      const JobOptions &options)
{
    Connection http = connectToServer();
    if (!http) serverDown(wanted.trimmed());
    const Queue queue = findQueue(http.get(), wanted);

    // The first page tells the paper the printer is to take.
    std::optional<Page> first = pages();
    if (!first) throw Error(QStringLiteral("O relatório não tem páginas para imprimir."));
    // The paper is named upright: a landscape page of 297 x 210 mm asks for 210 x 297, which is
    // A4. The PDF carries the orientation.
    const QSizeF portrait = first->isLandscape() ? first->size.transposed() : first->size;

    cups_option_t *settings = nullptr;
    int count = 0;
    // Adding an option can move the array and change the count, so both are captured by reference
    // and updated together.
    const auto add = [&](const QByteArray &name, const QByteArray &value) {
        count = cupsAddOption(name.constData(), value.constData(), count, &settings);
    };
    add("media", QPageSize(portrait, QPageSize::Millimeter).key().toUtf8());
    add("copies", QByteArray::number(std::max(1, options.copies)));
    if (options.copies > 1)
        add("multiple-document-handling",
            options.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    if (!options.sides.isEmpty()) add("sides", options.sides);
    for (const auto &[name, value] : options.more)
        add(name, value);
    const auto freeSettings = qScopeGuard([&] { cupsFreeOptions(count, settings); });

    const QByteArray name = queue.name.toUtf8();
    const QByteArray titleBytes = title.toUtf8();
    const int job = cupsCreateJob(http.get(), name.constData(), titleBytes.constData(), count, settings);
    // No job was created, so there is nothing to cancel; the guard is set up after this point.
    if (job <= 0) refused(queue);

    PrintJob result;
    result.id = job;
    result.queue = queue.shown();
    bool sent = false;
    // Runs on each way out, including an exception thrown by the page source, and does nothing
    // once sent is true.
    const auto cancel = qScopeGuard([&] {
        if (sent) return;
        // The document never completed: the server is told to drop the job, on a connection of its own
        // since the one that carried the document is in the middle of it.
        http.reset();
        if (Connection again = connectToServer()) cupsCancelJob2(again.get(), name.constData(), job, 0);
    });
    // The final 1 marks this as the last document, since a job holds just one.
    if (cupsStartDocument(http.get(), name.constData(), job, titleBytes.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        refused(queue);
    // Declared after the guard, so it is destroyed before the guard closes the connection it
    // points to.
    JobDevice device(http.get());
    {
        // The block destroys the writer before device.finish(), so that its last output is in the
        // device when the remainder is sent.
        QPdfWriter writer(&device);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KELVO - Sistemas Corporativos"));
        // Page geometry counts from the paper's corner, so a margin would shift everything.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        bool firstGiven = false;
        paintPages(writer, [&]() -> std::optional<Page> {
            // Counted before it is known whether a page follows, and taken back at the end. With
            // three pages the fourth call goes to 4 and returns to 3.
            ++result.pages;
            if (!firstGiven) {
                firstGiven = true;
                return std::move(first);
            }
            std::optional<Page> page = pages();
            if (!page) --result.pages;
            return page;
        });
    }
    // The held remainder must go out before the document is closed, or the PDF would lack its end.
    if (!device.finish()) refused(queue);
    // Status values up to this one are the successful ones; those above it are errors.
    if (cupsFinishDocument(http.get(), name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) refused(queue);
    // Set before asking for the printer's state, so nothing after this can cancel a delivered job.
    sent = true;
    result.waiting = stopped(http.get(), queue);
    return result;
}

PrintJob printToQueue(Report &report, const QString &queue, const JobOptions &options)
{
    // Lives until the printing below returns, since the page source refers to it and produces
    // pages as the PDF asks for them.
    Producer producer(report);
    return printToQueue([&producer] { return producer.next(); }, queue, report.title, options);
}

} // namespace report
