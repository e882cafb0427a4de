#pragma once

#include <memory>
#include <optional>
#include <QLocale>
#include <QObject>
#include <QStringList>

class QTranslator;

namespace ui {

// Keeps the library's forms in one of three languages, numbered from 1: Portuguese (the source language
// of every text), Spanish and English. Switching installs the Qt Linguist translation of the language
// into the application; Qt then sends QEvent::LanguageChange to every widget, so open forms re-translate
// at once and forms created later come up translated. Qt's own texts (the print dialog, the calendar's
// buttons, the standard context menus) follow in the same language, from Qt's translations.
//
// A workstation without regional settings (no LANG or LC_*: the C locale) takes the language's
// conventions too: numbers, dates and month names as in Brazil, Spain or the United States. Regional
// settings of the workstation's own are left as they are.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    // `translationBase` names the translations without their suffix: ":/i18n/ordemservico" loads
    // ":/i18n/ordemservico_es.qm" for Spanish and ":/i18n/ordemservico_en.qm" for English.
    explicit LanguageDispatcher(const QString &translationBase, QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    static QStringList languageNames(); // "Portuguese", "Spanish", "English"
    static int languageCount() { return 3; }
    static QString languageCode(int language); // "pt", "es", "en"

    int activeLanguage() const { return m_active; }
    // Any number but 2 and 3 selects Portuguese. A missing translation file is not an error: the texts
    // stay Portuguese.
    void setActiveLanguage(int language);

    // Translations that a site installed, named as `translationBase`; a language's file there is taken
    // before the built-in one.
    void setSiteTranslations(const QString &base) { m_siteBase = base; }

    QString translationFile(int language) const; // empty for Portuguese
    bool translationLoaded() const { return bool(m_translator); }
    bool qtTranslationLoaded() const { return bool(m_qtTranslator); } // Qt's own texts

    // pt_BR, es_ES or en_US; any other number is Portuguese.
    static QLocale conventions(int language);
    // Whether the workstation has regional settings of its own (a locale other than C).
    static bool hasRegionalSettings();

signals:
    void languageChanged(int language);

private:
    void removeTranslators();
    void takeConventions(int language);

    QString m_base;
    QString m_siteBase;
    int m_active = Portuguese;
    bool m_applied = false; // the first setActiveLanguage() applies even the language already active
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::optional<QLocale> m_defaultBefore; // given back when the dispatcher goes
};

} // namespace ui
