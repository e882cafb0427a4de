// Built-in texts of the grid and editors, translated from the INI file a host leaves beside itself.

#include "platform/ui/BuiltInTexts.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using ui::BuiltInTexts;

namespace {

// One file with the forms the reader must accept: both comment signs, CRLF line ends, a blank
// line, spaces around key and value, a key in mixed case, an empty value and a value that holds
// '='. The sections differ in their keys, so a lookup that strays into the other one shows up.
const QByteArray goodFile = "; built-in texts\r\n"
                            "[Language0]\r\n"
                            "grid.sortAscending=Ordenar crescente\r\n"
                            "\r\n"
                            "[Language1]\r\n"
                            "# Spanish\r\n"
                            "  Grid.SortAscending =  Orden ascendente  \r\n"
                            "grid.clearFilter=\r\n"
                            "grid.filterHint=Filtro: a=b\r\n"
                            "button.ok=Aceptar (ñ)\r\n";

struct Case
{
    const char *name;
    QByteArray content; // null: no file at all
    int language;
    // What load must return: false where the file cannot be opened, but true where it opens and
    // nothing in it is usable.
    bool loads;
    QList<std::pair<QString, QString>> expected; // key -> text (the default is "<default>")
};

class BuiltInTextsTest : public ::testing::Test
{
protected:
    // The loaded texts are static state, so a translation left behind would leak into the next
    // test of this program.
    void TearDown() override { BuiltInTexts::clear(); }

    // Writes the content to one fixed path, replacing what was there. The QFile closes when it
    // goes out of scope, so the bytes are written out before the caller hands the path to load.
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("traducao.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(BuiltInTextsTest, LoadSelectsTheLanguageSectionAndFallsBackToDefaults)
{
    // A marker that none of the files contains, so a fallback cannot be mistaken for a
    // translation.
    const QString def = QStringLiteral("<default>");
    // Two cases traced: "grid.filterHint=Filtro: a=b" is split at the first '=' and keeps "a=b" in
    // its text. With the broken header, "[Language1" opens no section, so its button.ok is
    // dropped, the OK under Language0 does not count for language 1, and the later [Language1]
    // still supplies Cancelar.
    const QList<Case> cases = {
        {"spanish section, spaces and case ignored",
         goodFile,
         1,
         true,
         {{"grid.sortascending", "Orden ascendente"},
          {"button.ok", "Aceptar (ñ)"},
          {"grid.filterHint", "Filtro: a=b"}}},
        {"empty translation and missing key show the default",
         goodFile,
         1,
         true,
         {{"grid.clearFilter", def}, {"grid.unknown", def}}},
        {"first section",
         goodFile,
         0,
         true,
         {{"grid.sortAscending", "Ordenar crescente"}, {"button.ok", def}}},
        {"language the file lacks", goodFile, 7, true, {{"grid.sortAscending", def}}},
        {"byte order mark",
         "\xEF\xBB\xBF[Language1]\nbutton.ok=Aceptar\n",
         1,
         true,
         {{"button.ok", "Aceptar"}}},
        {"missing file", QByteArray(), 1, false, {{"button.ok", def}}},
        // A file that opens is used for what can be read; the rest keeps the built-in texts.
        {"line without '='",
         "[Language1]\nbutton.ok Aceptar\nbutton.cancel=Cancelar\n",
         1,
         true,
         {{"button.ok", def}, {"button.cancel", "Cancelar"}}},
        {"text before any section",
         "button.ok=Aceptar\n[Language1]\nbutton.cancel=Cancelar\n",
         1,
         true,
         {{"button.ok", def}, {"button.cancel", "Cancelar"}}},
        {"broken section header hides its lines",
         "[Language1\nbutton.ok=Aceptar\n[Language0]\nbutton.ok=OK\n[Language1]\nbutton.cancel=Cancelar\n",
         1,
         true,
         {{"button.ok", def}, {"button.cancel", "Cancelar"}}},
        {"Latin-1 line",
         "[Language1]\nbutton.ok=Aceptar \xE7\xE3o\nbutton.cancel=Cancelar\n",
         1,
         true,
         {{"button.ok", def}, {"button.cancel", "Cancelar"}}},
        {"a whole file in Latin-1 without a section",
         "bot\xE3o=Aceitar\n\xE7\n",
         1,
         true,
         {{"button.ok", def}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a loaded translation, so that a failed load is seen to drop it.
        ASSERT_TRUE(BuiltInTexts::load(write(goodFile), 1));
        // Nothing writes ausente.ini, so null content gives a path without a file. Empty but
        // non-null content would give an empty file instead.
        const QString path =
            c.content.isNull() ? dir.filePath(QStringLiteral("ausente.ini")) : write(c.content);
        EXPECT_EQ(BuiltInTexts::load(path, c.language), c.loads);
        // After the missing file this must be false although goodFile was loaded just before;
        // button.ok then gives the default again, not Aceptar (ñ).
        EXPECT_EQ(BuiltInTexts::isLoaded(), c.loads);
        for (const auto &[key, text] : c.expected)
            EXPECT_EQ(BuiltInTexts::text(key, def), text) << key.toStdString();
    }
}

TEST_F(BuiltInTextsTest, AFolderInPlaceOfTheFileCannotBeLoaded)
{
    // The path exists but cannot be opened as a file, so a check for existence alone would not be
    // enough.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.ini")));
    EXPECT_FALSE(BuiltInTexts::load(dir.filePath(QStringLiteral("pasta.ini")), 1));
    EXPECT_FALSE(BuiltInTexts::isLoaded());
}

TEST_F(BuiltInTextsTest, ClearGoesBackToTheDefaults)
{
    ASSERT_TRUE(BuiltInTexts::load(write(goodFile), 1));
    EXPECT_EQ(BuiltInTexts::text(QStringLiteral("button.ok"), QStringLiteral("OK")),
              QStringLiteral("Aceptar (ñ)"));
    BuiltInTexts::clear();
    EXPECT_FALSE(BuiltInTexts::isLoaded());
    EXPECT_EQ(BuiltInTexts::text(QStringLiteral("button.ok"), QStringLiteral("OK")), QStringLiteral("OK"));
}

} // namespace
