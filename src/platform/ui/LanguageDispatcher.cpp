#include "platform/ui/LanguageDispatcher.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace ui {

LanguageDispatcher::LanguageDispatcher(const QString &translationBase, QObject *parent)
    : QObject(parent), m_base(translationBase)
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    if (QCoreApplication::instance()) removeTranslators();
    if (m_defaultBefore) QLocale::setDefault(*m_defaultBefore);
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString LanguageDispatcher::languageCode(int language)
{
    switch (language) {
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        return QStringLiteral("pt");
    }
}

QLocale LanguageDispatcher::conventions(int language)
{
    switch (language) {
    case Spanish:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case English:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

bool LanguageDispatcher::hasRegionalSettings()
{
    return QLocale::system().language() != QLocale::C;
}

QString LanguageDispatcher::translationFile(int language) const
{
    if (language != Spanish && language != English) return {};
    const QString name = QLatin1Char('_') + languageCode(language) + QStringLiteral(".qm");
    if (!m_siteBase.isEmpty() && QFileInfo(m_siteBase + name).isFile()) return m_siteBase + name;
    return m_base + name;
}

void LanguageDispatcher::removeTranslators()
{
    for (std::unique_ptr<QTranslator> *translator : {&m_translator, &m_qtTranslator}) {
        if (!*translator) continue;
        QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
}

void LanguageDispatcher::takeConventions(int language)
{
    if (hasRegionalSettings()) return;
    if (!m_defaultBefore) m_defaultBefore = QLocale();
    QLocale::setDefault(conventions(language));
    // A window takes the default conventions when it is made; those already made take them now (and
    // their controls with them, unless one was given conventions of its own).
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->testAttribute(Qt::WA_SetLocale)) window->unsetLocale();
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language != Spanish && language != English) language = Portuguese;
    if (language == m_active && m_applied) return;
    m_active = language;
    m_applied = true;
    removeTranslators();
    takeConventions(language);
    // Qt's texts first: the library's own translation, installed after them, is looked up first.
    auto qtTranslator = std::make_unique<QTranslator>();
    if (qtTranslator->load(conventions(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTranslator.get());
        m_qtTranslator = std::move(qtTranslator);
    }
    if (language != Portuguese) {
        auto translator = std::make_unique<QTranslator>();
        // A site's file that does not load leaves the built-in translation in use.
        const QString builtIn = m_base + QLatin1Char('_') + languageCode(language) + QStringLiteral(".qm");
        if (translator->load(translationFile(language)) || translator->load(builtIn)) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
        }
    }
    // Qt posts the language change to the widgets; deliver it now so that every open form shows the
    // new language when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit languageChanged(language);
}

} // namespace ui
