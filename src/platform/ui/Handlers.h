#pragma once

#include "platform/db/Error.h"

#include <functional>
#include <QObject>
#include <type_traits>
#include <utility>

namespace ui {

// A silent stop: a handler throws it after it has told the user what went wrong.
using Abort = db::Abort;
[[noreturn]] inline void abortSilently()
{
    throw db::Abort();
}

// Runs an event handler. Qt must never see an exception leave a slot, so whatever the handler throws
// goes to Application::handleException (db::Abort silently). Returns true when the handler finished.
bool runHandler(QObject *sender, const std::function<void()> &handler) noexcept;

namespace detail {

template <class T> struct MemberClass;
template <class C, class R, class... A> struct MemberClass<R (C::*)(A...)>
{
    using type = C;
};
template <class C, class R, class... A> struct MemberClass<R (C::*)(A...) const>
{
    using type = C;
};

// Calls the handler with the signal's arguments when it takes them, otherwise with none. A member
// function is called on the connection's context object.
template <class Fn, class... Args> void invokeHandler(Fn &fn, QObject *context, Args &&...args)
{
    if constexpr (std::is_member_function_pointer_v<Fn>) {
        auto *object = static_cast<typename MemberClass<Fn>::type *>(context);
        if constexpr (std::is_invocable_v<Fn, decltype(object), Args...>)
            std::invoke(fn, object, std::forward<Args>(args)...);
        else
            std::invoke(fn, object);
    } else if constexpr (std::is_invocable_v<Fn &, Args...>) {
        std::invoke(fn, std::forward<Args>(args)...);
    } else {
        static_assert(std::is_invocable_v<Fn &>, "a handler takes the signal's arguments or none");
        std::invoke(fn);
    }
}

} // namespace detail

// Connects a handler to a signal through runHandler. The handler is a callable or a member function
// of `context`; it takes the signal's arguments or none. The connection ends with sender or context.
//   connectHandler(B_Novo, &QToolButton::clicked, this, &TF_Form::B_NovoClick);
template <class Sender, class Signal, class Fn>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, QObject *context, Fn &&handler)
{
    QObject *source = sender;
    return QObject::connect(
        sender, signal, context, [source, context, fn = std::forward<Fn>(handler)](auto &&...args) mutable {
            runHandler(source,
                       [&] { detail::invokeHandler(fn, context, std::forward<decltype(args)>(args)...); });
        });
}

} // namespace ui
