#include "platform/ui/LanguageDispatcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>

namespace ui {

LanguageDispatcher::LanguageDispatcher(const QString &translationBase, QObject *parent)
    : QObject(parent), m_base(translationBase)
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    if (QCoreApplication::instance()) removeTranslator();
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

QString LanguageDispatcher::translationFile(int language) const
{
    if (language != Spanish && language != English) return {};
    const QString name = QLatin1Char('_') + languageCode(language) + QStringLiteral(".qm");
    if (!m_siteBase.isEmpty() && QFileInfo(m_siteBase + name).isFile()) return m_siteBase + name;
    return m_base + name;
}

void LanguageDispatcher::removeTranslator()
{
    if (!m_translator) return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language != Spanish && language != English) language = Portuguese;
    if (language == m_active) return;
    m_active = language;
    removeTranslator();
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
