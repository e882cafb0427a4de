/*
 * Calls handlers behind a catch-all that reports to the application; noexcept makes a throw from
 * handleException itself terminate.
 */
#include "platform/ui/Handlers.h"

#include "platform/ui/Application.h"

namespace ui {

bool runHandler(QObject *sender, const std::function<void()> &handler) noexcept
{
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (...) {
        Application::instance().handleException(sender, std::current_exception());
        return false;
    }
}

} // namespace ui
