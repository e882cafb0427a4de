#pragma once

// Reads a PDF back as words with their positions (pdftotext -bbox), and renders pages as PNG
// (pdftoppm), so tests check printed output as a reader would see it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QVector>

namespace pdftest {

struct Word
{
    int page = 0; // 0-based
    QString text;
    QRectF mm; // from the page's top-left corner
};

struct Document
{
    QVector<QSizeF> pages; // millimetres
    QVector<Word> words;

    QVector<Word> onPage(int page) const
    {
        QVector<Word> out;
        for (const Word &w : words)
            if (w.page == page) out.push_back(w);
        return out;
    }
    // The page's words in reading order, joined by blanks.
    QString text(int page) const
    {
        QStringList parts;
        for (const Word &w : onPage(page))
            parts << w.text;
        return parts.join(QLatin1Char(' '));
    }
    // The first word equal to `text` on `page` (any page when -1); null rect when none.
    const Word *find(const QString &text, int page = -1) const
    {
        for (const Word &w : words)
            if (w.text == text && (page < 0 || w.page == page)) return &w;
        return nullptr;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const Word &w : words)
            n += w.text == text;
        return n;
    }
};

inline Document read(const QString &pdf)
{
    Document doc;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    constexpr double mmPerPt = 25.4 / 72.0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            doc.pages.push_back(
                QSizeF(m.captured(1).toDouble() * mmPerPt, m.captured(2).toDouble() * mmPerPt));
            continue;
        }
        Word w;
        w.page = int(doc.pages.size()) - 1;
        w.text = QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText();
        w.mm = QRectF(QPointF(m.captured(3).toDouble() * mmPerPt, m.captured(4).toDouble() * mmPerPt),
                      QPointF(m.captured(5).toDouble() * mmPerPt, m.captured(6).toDouble() * mmPerPt));
        doc.words.push_back(w);
    }
    return doc;
}

// Writes page `page` (1-based) of `pdf` as `<stem>.png` beside it, for a person to look at.
inline QString renderPng(const QString &pdf, int page = 1, int dpi = 80)
{
    const QString stem = pdf.left(pdf.lastIndexOf(QLatin1Char('.')));
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                       QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                       QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    return stem + QStringLiteral(".png");
}

// The test's output folder, beside the test executable.
inline QString outputDir()
{
    QDir dir(QDir::currentPath());
    dir.mkpath(QStringLiteral("output"));
    return dir.filePath(QStringLiteral("output"));
}

} // namespace pdftest
