#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>

namespace ui {

namespace {

std::unique_ptr<Application> &slot()
{
    static std::unique_ptr<Application> app;
    return app;
}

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
        (void)m_mainWindow.release();
        return;
    }
    emit aboutToDestroyForms();
    m_mainWindow.reset();
}

Application &Application::instance()
{
    auto &app = slot();
    if (!app) app.reset(new Application);
    return *app;
}

bool Application::exists()
{
    return bool(slot());
}

void Application::destroyInstance()
{
    slot().reset();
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
    return QString::fromUtf8(error.what());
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
