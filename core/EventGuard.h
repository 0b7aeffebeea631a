// Failures cross the event loop in one place.
//
// Every piece of work the event loop starts (a connected handler, an event override, a timer)
// runs through RunGuarded. A failure that leaves the outermost such piece is reported once.
// A piece that Qt runs synchronously from inside another one (setText emits textChanged, which
// runs the rate field's change handler inside a state selection) is nested: its failure is kept,
// Qt's call returns normally, and the outer piece rethrows the failure with
// RethrowNestedFailure() right where that Qt call returned. So no exception ever crosses Qt's
// own code, the whole operation stops at the point of failure, and it is reported once.
#pragma once

#include <exception>
#include <utility>

namespace kalvo {

namespace detail {

struct GuardState
{
    int Depth = 0;
    std::exception_ptr Nested;
};
GuardState& Guard();
void ReportFailure(std::exception_ptr failure, bool later) noexcept;
bool FinishGuarded(std::exception_ptr failure, bool reportLater) noexcept;

template<class F>
bool RunGuarded(F&& work, bool reportLater) noexcept
{
    GuardState& guard = Guard();
    ++guard.Depth;
    std::exception_ptr failure;
    try {
        std::forward<F>(work)();
        if (guard.Depth == 1 && guard.Nested)
            std::rethrow_exception(std::exchange(guard.Nested, nullptr));
    } catch (...) {
        failure = std::current_exception();
    }
    return FinishGuarded(failure, reportLater);
}

} // namespace detail

// Runs work as one piece of an event's work; returns whether it completed.
template<class F>
bool RunGuarded(F&& work) noexcept
{
    return detail::RunGuarded(std::forward<F>(work), false);
}

// The same, but an outermost failure is reported once the current event is done: a focus change
// or a popup's closing must finish before a message box takes the focus.
template<class F>
bool RunGuardedReportLater(F&& work) noexcept
{
    return detail::RunGuarded(std::forward<F>(work), true);
}

// A connected handler as one piece of an event's work:
//   connect(button, &QAbstractButton::clicked, this, Guarded(this, &TForm1::ZufugClick));
template<class Object, class... Args>
auto Guarded(Object* object, void (Object::*handler)(Args...))
{
    return [object, handler](Args... args) {
        RunGuarded([&] { (object->*handler)(std::forward<Args>(args)...); });
    };
}

// Rethrows the failure that nested work kept during the Qt call that just returned.
void RethrowNestedFailure();
// Drops such a failure where the caller's recovery is to ignore it.
void DiscardNestedFailure() noexcept;

// While a modal loop runs inside a piece of work (a message box), the events it dispatches are
// outermost pieces of their own.
class ModalLoopScope
{
public:
    ModalLoopScope() noexcept;
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;

private:
    detail::GuardState m_saved;
};

} // namespace kalvo
