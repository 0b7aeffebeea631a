/*
 * Holds the one shared guard state: FinishGuarded undoes RunGuarded's depth increment, reports a
 * failure only at the outermost level and otherwise keeps the first nested one for
 * RethrowNestedFailure.
 */
#include "EventGuard.h"

#include "AppServices.h"
#include "Errors.h"

namespace kalvo {

namespace detail {

GuardState& Guard()
{
    static GuardState state;
    return state;
}

void ReportFailure(std::exception_ptr failure, bool later) noexcept
{
    QString message;
    try {
        // Rethrowing sorts the failure by type to get its text; any other thrown value gets a
        // fixed message.
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unbekannter Fehler");
    }
    if (later)
        ReportErrorLater(message);
    else
        ReportError(message);
}

bool FinishGuarded(std::exception_ptr failure, bool reportLater) noexcept
{
    GuardState& guard = Guard();
    --guard.Depth;
    if (!failure)
        return true;
    if (guard.Depth > 0) {
        // Nested: the outer piece rethrows it where Qt's call returns; the first one counts.
        if (!guard.Nested)
            guard.Nested = failure;
    } else {
        ReportFailure(failure, reportLater);
    }
    return false;
}

} // namespace detail

void RethrowNestedFailure()
{
    if (detail::Guard().Nested)
        std::rethrow_exception(std::exchange(detail::Guard().Nested, nullptr));
}

void DiscardNestedFailure() noexcept
{
    detail::Guard().Nested = nullptr;
}

// Starting from depth zero, events of the modal loop report their own failures; the destructor
// restores the outer state.
ModalLoopScope::ModalLoopScope() noexcept : m_saved(std::exchange(detail::Guard(), {})) {}

ModalLoopScope::~ModalLoopScope()
{
    detail::Guard() = std::move(m_saved);
}

} // namespace kalvo
