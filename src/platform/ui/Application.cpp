#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/db/Secrets.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <utility>

namespace ui {

namespace {

// A plain pointer, not an object with a destructor of its own: a plug-in destroys the application
// object from its unload routine, which at process exit runs after the static destructors. Two
// owners would delete it twice.
Application *&slot()
{
    static Application *app = nullptr;
    return app;
}

// Windows left to the end of the process stay reachable from here, so that leak checkers see them
// as what they are: given up on purpose.
QWidget *abandonedWindow = nullptr;

QString unknownErrorText()
{
    return QCoreApplication::translate("ui::Application", "Erro desconhecido.");
}

} // namespace

Application::Application()
{
    setObjectName(QStringLiteral("Application"));
}

Application::~Application()
{
    if (!m_mainWindow) return;
    if (!QCoreApplication::instance()) {
        // The process is ending after the toolkit went away: destroying windows now would touch a dead
        // platform layer, so they go with the process instead.
        abandonedWindow = m_mainWindow.release();
        return;
    }
    emit aboutToDestroyForms();
    m_mainWindow.reset();
}

Application &Application::instance()
{
    Application *&app = slot();
    if (!app) app = new Application;
    return *app;
}

bool Application::exists()
{
    return bool(slot());
}

void Application::destroyInstance()
{
    delete std::exchange(slot(), nullptr);
}

QWidget *Application::mainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
        m_mainWindow->setObjectName(QStringLiteral("ApplicationMainWindow"));
        // Never shown: it only owns the forms and gives them a transient parent.
        m_mainWindow->setAttribute(Qt::WA_DontShowOnScreen);
        m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return m_mainWindow.get();
}

void Application::adopt(QWidget *form)
{
    if (!form) return;
    QWidget *owner = mainWindow();
    if (form->parentWidget() == owner) return;
    const bool wasVisible = form->isVisible();
    form->setParent(owner, form->windowFlags() | Qt::Window);
    form->setAttribute(Qt::WA_QuitOnClose, false);
    if (wasVisible) form->show();
}

QList<QWidget *> Application::forms() const
{
    QList<QWidget *> result;
    if (!m_mainWindow) return result;
    for (QObject *child : m_mainWindow->children())
        if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow())
            result << static_cast<QWidget *>(child);
    return result;
}

QString Application::messageOf(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&error)) return dbError->message();
    // Errors from elsewhere may quote a connection string as well.
    return db::maskSecrets(QString::fromUtf8(error.what()));
}

void Application::showPlainError(const QString &text) noexcept
{
    try {
        ui::error(text);
    } catch (...) {
        // Nothing is left to report it with; the caller must not see it either.
    }
}

void Application::deliver(QObject *sender, const std::exception &error) noexcept
{
    // A lost session is told once: every paint, focus, activation or timer after it that touches the
    // dead session fails the same way, and a box for each would bring the next one back as it closes.
    if (const auto *dbError = dynamic_cast<const db::Error *>(&error);
        dbError && dbError->kind() == db::Error::Kind::Connection) {
        const quint64 losses = db::sessionLosses();
        if (losses != 0 && losses == m_lossReported) return;
        m_lossReported = losses;
    }
    if (!m_hook) {
        showPlainError(messageOf(error));
        return;
    }
    // A copy: the hook may replace itself while it runs.
    const ExceptionHook hook = m_hook;
    try {
        hook(sender, error);
    } catch (const db::Abort &) {
    } catch (const std::exception &hookError) {
        showPlainError(messageOf(hookError));
    } catch (...) {
        showPlainError(unknownErrorText());
    }
}

void Application::handleException(QObject *sender, std::exception_ptr error) noexcept
{
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort &) {
        // A silent stop: the handler already told the user what it wanted to.
    } catch (const std::exception &e) {
        deliver(sender, e);
    } catch (...) {
        deliver(sender, db::Error(unknownErrorText()));
    }
}

} // namespace ui
