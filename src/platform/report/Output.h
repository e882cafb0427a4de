#pragma once

#include "platform/report/Page.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QPrinter;
class QPagedPaintDevice;
class QWidget;

namespace report {

class Report;

// A report that could not be written or printed. The message is for the user.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Where pages come from: a call per page, nothing once they are all out.
using PageSource = std::function<std::optional<Page>()>;
// Which pages to send, by their 0-based index over the report; none: all.
using PageFilter = std::function<bool(int index)>;

// Paints the pages one after the other on a printer or a PDF writer, each with its own paper and
// orientation; only the page being painted is held. Throws Error when the device cannot start.
void paintPages(QPagedPaintDevice &device, const PageSource &pages, const PageFilter &wanted = {});

// Writes the report to a PDF file; the file appears only once every page is written and on disk,
// so a failure (a full disk too) leaves no half-written file and an existing file as it was. See
// writeWholeFile().
void writePdf(Report &report, const QString &path);
void writePdf(const PageSource &pages, const QString &path, const QString &title = {});

// Prints on `printer` as it is set up (the printer decides paper margins: pages print full size).
void print(Report &report, QPrinter &printer);
void print(const PageSource &pages, QPrinter &printer, const PageFilter &wanted = {});

// The machine's default printer, or null when it has none. Tests set a factory (a PDF printer).
std::unique_ptr<QPrinter> defaultPrinter();
void setDefaultPrinterFactory(std::function<std::unique_ptr<QPrinter>()> factory);

// Shows the report in the application's preview window and returns when it closes. The window is
// plugged in by whoever provides it; until then nothing is shown.
void preview(Report &report, QWidget *owner = nullptr);
void setPreviewHandler(std::function<void(Report &report, QWidget *owner)> handler);

} // namespace report
