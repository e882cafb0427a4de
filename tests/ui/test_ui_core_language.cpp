// Switching the language re-translates open widgets at once and later ones at creation.

#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QLabel>
#include <QtTest>

using ui::LanguageDispatcher;

namespace {

// A form in miniature: retranslates its caption on every language change, as uic's retranslateUi does.
class LanguageProbe : public QLabel
{
public:
    // A probe built after a switch gets no LanguageChange event for it, so the constructor looks
    // the caption up itself. This is what lets a widget created later start in Spanish.
    LanguageProbe() { retranslate(); }
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            retranslate();
        }
        QLabel::changeEvent(event);
    }

private:
    // translate() returns its source text when no installed translator knows it. "Placa" is
    // therefore both the lookup key and the Portuguese caption, with no Portuguese file involved.
    void retranslate() { setText(QCoreApplication::translate("LanguageProbe", "Placa")); }
};

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT
private slots:
    void startsInPortuguese();
    void switchingRetranslatesOpenAndLaterWidgets();
    void missingTranslationKeepsPortuguese();
};

void LanguageTest::startsInPortuguese()
{
    // The argument is the common start of the file names: language 2 adds _es.qm and language 3
    // adds _en.qm. Language 1 yields an empty name, since Portuguese is the text in the source.
    LanguageDispatcher dispatcher(QStringLiteral(":/i18n/core_language"));
    QCOMPARE(dispatcher.activeLanguage(), 1);
    QCOMPARE(LanguageDispatcher::languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    QCOMPARE(dispatcher.translationFile(2), QStringLiteral(":/i18n/core_language_es.qm"));
    QCOMPARE(dispatcher.translationFile(3), QStringLiteral(":/i18n/core_language_en.qm"));
    QVERIFY(dispatcher.translationFile(1).isEmpty());
}

void LanguageTest::switchingRetranslatesOpenAndLaterWidgets()
{
#ifndef HAVE_TEST_TRANSLATION
    QSKIP("Qt Linguist tools are not installed: no test translation was built");
#endif
    // Created outside the inner block so that it outlives the dispatcher and can show what the
    // dispatcher's destruction does to an open widget.
    LanguageProbe open;
    open.show();
    ui::MessageResponder responder;
    {
        LanguageDispatcher dispatcher(QStringLiteral(":/i18n/core_language"));
        QSignalSpy changed(&dispatcher, &LanguageDispatcher::languageChanged);
        dispatcher.setActiveLanguage(2);
        // No event loop in between: the open widget already shows Spanish.
        QVERIFY(dispatcher.translationLoaded());
        QCOMPARE(open.text(), QStringLiteral("Matrícula"));
        // A lower bound, not an exact count: the widget may be told more than once per switch,
        // while languageChanged must come exactly once.
        QVERIFY(open.changes >= 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);

        LanguageProbe later;
        QCOMPARE(later.text(), QStringLiteral("Matrícula"));
        ui::confirm(QStringLiteral("¿Desea borrar el registro?"));
        QCOMPARE(responder.messages().last().buttons, (QStringList{"&Sí", "&No"}));
        QCOMPARE(responder.messages().last().title, QStringLiteral("Confirmación"));

        dispatcher.setActiveLanguage(2);
        QCOMPARE(changed.count(), 1); // the same language again changes nothing

        dispatcher.setActiveLanguage(1);
        QCOMPARE(open.text(), QStringLiteral("Placa"));
        QCOMPARE(later.text(), QStringLiteral("Placa"));
        QVERIFY(!dispatcher.translationLoaded());

        // Spanish is active again when the block ends, so the dispatcher has a translation to
        // remove. Ending in Portuguese would prove nothing.
        dispatcher.setActiveLanguage(2);
        QCOMPARE(open.text(), QStringLiteral("Matrícula"));
    }
    // A dispatcher that goes away takes its translation with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(open.text(), QStringLiteral("Placa"));
}

void LanguageTest::missingTranslationKeepsPortuguese()
{
    LanguageProbe open;
    open.show();
    LanguageDispatcher dispatcher(QStringLiteral(":/i18n/core_language"));
#ifdef HAVE_TEST_TRANSLATION
    dispatcher.setActiveLanguage(2);
    QCOMPARE(open.text(), QStringLiteral("Matrícula"));
#endif
    // Counted after the switch to Spanish, so the later comparison sees just the events of
    // switching to 3. A language without a file must still remove Spanish and tell open widgets,
    // or the caption would stay Matrícula.
    const int before = open.changes;
    dispatcher.setActiveLanguage(3); // there is no English file
    QCOMPARE(dispatcher.activeLanguage(), 3);
    QVERIFY(!dispatcher.translationLoaded());
    QCOMPARE(open.text(), QStringLiteral("Placa"));
#ifdef HAVE_TEST_TRANSLATION
    QVERIFY(open.changes > before);
#else
    Q_UNUSED(before);
#endif
    // 9 is turned into 1, unlike 3, which stays the active language although its file is missing.
    dispatcher.setActiveLanguage(9); // not a language: Portuguese
    QCOMPARE(dispatcher.activeLanguage(), 1);
}

QTEST_MAIN(LanguageTest)
#include "test_ui_core_language.moc"
