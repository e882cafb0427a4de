#pragma once

#include <QString>

namespace ui {

// The built-in texts of the grid and the editors (filter and sort menus, buttons, footer), which a host
// may translate with an INI file left beside its executable.
//
// File format: UTF-8 text, one section per language, numbered from 0; each section holds one line
// "key=text" per built-in text. Blank lines and lines beginning with ';' or '#' are ignored; spaces
// around the key and the text are dropped; keys are matched without regard to case.
//
//   ; grid texts
//   [Language0]
//   grid.sortAscending=Ordenar crescente
//   [Language1]
//   grid.sortAscending=Orden ascendente
//
// Only the section of the selected language is used. A key that the section lacks, or whose text is
// empty, shows the built-in default. The file comes from an administrator and may be written in
// another encoding or by hand: a line that cannot be read is skipped (and named in the log), the
// rest is used.
class BuiltInTexts
{
public:
    // The translation of `key`, or `defaultText` when there is none.
    static QString text(const QString &key, const QString &defaultText);

    // Replaces the translation by the section "[Language<languageIndex>]" of the file. Returns false
    // (and leaves the texts untranslated, and says why in `problem`) only when the file is missing,
    // cannot be read, or is no small regular file (see settingsFileProblem()). Lines that
    // are not UTF-8, neither a section, a "key=text" line nor a comment, or that follow a broken
    // section header are skipped. A file without the section loads fine and translates nothing.
    static bool load(const QString &iniPath, int languageIndex, QString *problem = nullptr);

    static void clear();
    static bool isLoaded(); // a translation is in use (even an empty one)
};

} // namespace ui
