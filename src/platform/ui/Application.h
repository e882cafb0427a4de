#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace ui {

// The library's own application object: owner of every form the library creates (they live as
// top-level windows under one hidden owner window) and holder of the exception hook through which
// every error that reaches a handler is shown.
class Application : public QObject
{
    Q_OBJECT
public:
    using ExceptionHook = std::function<void(QObject *sender, const std::exception &error)>;

    static Application &instance(); // created on first use
    static bool exists();
    // Destroys every owned form and the object itself; the next instance() starts afresh.
    static void destroyInstance();

    // The hidden owner window of every adopted form, created on demand.
    QWidget *mainWindow();
    bool hasMainWindow() const { return bool(m_mainWindow); }

    // The form becomes owned: parented to the owner window, still a top-level window of its own,
    // destroyed with the application object.
    void adopt(QWidget *form);
    QList<QWidget *> forms() const;

    template <class F, class... A> F *createForm(A &&...args)
    {
        auto form = std::make_unique<F>(std::forward<A>(args)...);
        adopt(form.get());
        return form.release(); // owned by the owner window now
    }

    // The hook shows every error but a silent abort; until one is installed a plain error box does.
    void setExceptionHook(ExceptionHook hook) { m_hook = std::move(hook); }
    bool hasExceptionHook() const { return bool(m_hook); }
    void clearExceptionHook() { m_hook = nullptr; }

    // Never throws: db::Abort is dropped, anything else reaches the hook or the plain error box.
    void handleException(QObject *sender, std::exception_ptr error) noexcept;

    // The text a user reads for an exception: db::Error's message, otherwise what().
    static QString messageOf(const std::exception &error);

signals:
    void aboutToDestroyForms();

private:
    Application();
    ~Application() override;
    void showPlainError(const QString &text) noexcept;
    void deliver(QObject *sender, const std::exception &error) noexcept;

    std::unique_ptr<QWidget> m_mainWindow;
    ExceptionHook m_hook;
    quint64 m_lossReported = 0; // the lost session last told of (db::sessionLosses)
};

} // namespace ui
