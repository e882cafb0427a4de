// The workshop guide (docs/guia) against the program: every picture it names is there, and every
// message it quotes is a text of the program, word for word.
//
// A quoted message is a Markdown quote line ("> text") of a guide page; what changes from case to
// case is written between ‹ and ›. The program's texts are searched in the whole source tree (every
// .cpp, .h, .ui and .sql under src/ and host/), so that moving a file changes nothing here.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

const QString kRoot = QStringLiteral(PROJECT_DIR);

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The string literals of a C++ source, adjacent ones joined as the compiler joins them, escapes
// resolved. Comments and character literals are skipped.
QStringList cppLiterals(const QString &source)
{
    QStringList texts;
    QString current;
    bool open = false; // `current` may still be continued by an adjacent literal
    const auto close = [&] {
        if (open) texts << current;
        current.clear();
        open = false;
    };
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('R') && i + 1 < n && source.at(i + 1) == QLatin1Char('"') &&
                   (i == 0 || !source.at(i - 1).isLetterOrNumber())) {
            const qsizetype paren = source.indexOf(QLatin1Char('('), i + 2);
            if (paren < 0) break;
            const QString closing = QLatin1Char(')') + source.mid(i + 2, paren - i - 2) + QLatin1Char('"');
            const qsizetype end = source.indexOf(closing, paren + 1);
            if (end < 0) break;
            current += source.mid(paren + 1, end - paren - 1);
            open = true;
            i = end + closing.size();
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < n && source.at(i) != QLatin1Char('"')) {
                if (source.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    const QChar e = source.at(i + 1);
                    current += e == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                               : e == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                                       : e;
                    i += 2;
                } else {
                    current += source.at(i++);
                }
            }
            open = true;
            ++i;
        } else if (c == QLatin1Char('\'')) {
            close();
            ++i;
            while (i < n && source.at(i) != QLatin1Char('\'')) {
                if (source.at(i) == QLatin1Char('\\')) ++i;
                ++i;
            }
            ++i;
        } else {
            if (!c.isSpace()) close();
            ++i;
        }
    }
    close();
    return texts;
}

// The texts of a Qt Designer form.
QStringList uiTexts(const QString &source)
{
    QStringList texts;
    QXmlStreamReader xml(source);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("string"))
            texts << xml.readElementText();
    return texts;
}

// The quoted strings of a statement ('' stands for one quote).
QStringList sqlTexts(const QString &source)
{
    QStringList texts;
    static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'')*)'"));
    for (auto it = quoted.globalMatch(source); it.hasNext();)
        texts << it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    return texts;
}

// Every text of the program, once each.
const QStringList &programTexts()
{
    static const QStringList texts = [] {
        QSet<QString> found;
        for (const char *folder : {"src", "host"}) {
            QDirIterator it(QDir(kRoot).filePath(QString::fromLatin1(folder)),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"),
                             QStringLiteral("*.sql")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString source = readText(path);
                const QStringList list = path.endsWith(QLatin1String(".ui"))    ? uiTexts(source)
                                         : path.endsWith(QLatin1String(".sql")) ? sqlTexts(source)
                                                                                : cppLiterals(source);
                for (const QString &t : list)
                    if (!t.isEmpty()) found.insert(t);
            }
        }
        return QStringList(found.begin(), found.end());
    }();
    return texts;
}

// Whether `fragment` is what the program shows: part of one of its texts, or texts the code joins
// (the end of one, then whole texts, then the start of another; "para " + "Pré Encerramento" + ".").
bool isProgramText(const QString &fragment, const QStringList &texts)
{
    for (const QString &t : texts)
        if (t.contains(fragment)) return true;
    const qsizetype n = fragment.size();
    // reached[i]: the first i characters are made of program texts joined.
    std::vector<bool> reached(size_t(n) + 1, false);
    for (const QString &t : texts)
        for (qsizetype len = 1; len <= qMin(t.size(), n); ++len)
            if (t.endsWith(fragment.left(len))) reached[size_t(len)] = true;
    for (qsizetype i = 1; i < n; ++i) {
        if (!reached[size_t(i)]) continue;
        for (const QString &t : texts) {
            if (fragment.mid(i).startsWith(t)) reached[size_t(i + t.size())] = true;
            if (t.startsWith(fragment.mid(i))) return true;
        }
    }
    return reached[size_t(n)];
}

struct Page
{
    QString path;
    QString text;
};

QList<Page> guidePages()
{
    QList<Page> pages;
    const QDir guide(QDir(kRoot).filePath(QStringLiteral("docs/guia")));
    for (const QString &name : guide.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        pages.append({guide.filePath(name), readText(guide.filePath(name))});
    return pages;
}

// The messages a page quotes, with the parts between ‹ and › taken out: what is left between them.
QList<QStringList> quotedMessages(const QString &page)
{
    QList<QStringList> messages;
    static const QRegularExpression placeholder(QStringLiteral("‹[^›]*›"));
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("> "))) continue;
        QStringList fragments;
        for (const QString &part : line.mid(2).split(placeholder))
            if (!part.trimmed().isEmpty()) fragments << part.trimmed();
        messages << fragments;
    }
    return messages;
}

} // namespace

TEST(Guia, FindsTheProgramsTextsAndRefusesOthers)
{
    const QStringList &texts = programTexts();
    ASSERT_GT(texts.size(), 500);
    EXPECT_TRUE(
        isProgramText(QStringLiteral("ATENÇÃO! Solicitante não localizado. Por favor verifique."), texts));
    // Joined in the code from three texts.
    EXPECT_TRUE(isProgramText(
        QStringLiteral("\" não possui permissão para Pré Encerramento. Por favor verifique."), texts));
    // Written on two lines of the source.
    EXPECT_TRUE(
        isProgramText(QStringLiteral("Verifique se foram selecionados as Ordens de Serviço."), texts));
    // A paraphrase is not the program's text.
    EXPECT_FALSE(
        isProgramText(QStringLiteral("ATENÇÃO! Solicitante não encontrado. Por favor verifique."), texts));
    EXPECT_FALSE(isProgramText(
        QStringLiteral("Operação não permitida! Data de encerramento futura! Por favor verifique."), texts));
}

TEST(Guia, EveryQuotedMessageIsATextOfTheProgram)
{
    const QStringList &texts = programTexts();
    const QList<Page> pages = guidePages();
    ASSERT_FALSE(pages.isEmpty());
    int quoted = 0;
    for (const Page &page : pages)
        for (const QStringList &fragments : quotedMessages(page.text)) {
            ++quoted;
            EXPECT_FALSE(fragments.isEmpty()) << qPrintable(page.path);
            for (const QString &fragment : fragments)
                EXPECT_TRUE(isProgramText(fragment, texts))
                    << qPrintable(QFileInfo(page.path).fileName())
                    << ": not a text of the program: " << qPrintable(fragment);
        }
    EXPECT_GT(quoted, 30);
}

TEST(Guia, EveryPictureNamedIsThereAndSmall)
{
    QList<Page> pages = guidePages();
    pages.append({QDir(kRoot).filePath(QStringLiteral("README.md")),
                  readText(QDir(kRoot).filePath(QStringLiteral("README.md")))});
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    QSet<QString> named;
    for (const Page &page : pages)
        for (auto it = image.globalMatch(page.text); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QFileInfo picture(QFileInfo(page.path).dir().filePath(target));
            EXPECT_TRUE(picture.isFile()) << qPrintable(QFileInfo(page.path).fileName()) << " names "
                                          << qPrintable(target) << ", which is not there";
            EXPECT_LT(picture.size(), 300 * 1024) << qPrintable(target);
            named.insert(picture.canonicalFilePath());
        }
    EXPECT_GE(named.size(), 6);
    // A picture nobody names is one the script no longer makes.
    const QDir folder(QDir(kRoot).filePath(QStringLiteral("docs/guia/imagens")));
    for (const QString &name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        EXPECT_TRUE(named.contains(QFileInfo(folder.filePath(name)).canonicalFilePath()))
            << "docs/guia/imagens/" << qPrintable(name) << " is named by no page";
}

TEST(Guia, LinksBetweenPagesLeadToPages)
{
    static const QRegularExpression link(QStringLiteral(R"((?<!!)\[[^\]]*\]\(([^)#\s]+\.md)(#[^)]*)?\))"));
    for (const Page &page : guidePages())
        for (auto it = link.globalMatch(page.text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(QFileInfo(page.path).dir().filePath(target)).isFile())
                << qPrintable(QFileInfo(page.path).fileName()) << " links to " << qPrintable(target);
        }
}
