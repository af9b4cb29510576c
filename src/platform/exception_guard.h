#pragma once

#include <exception>
#include <functional>

namespace platform {

// The one place that every event handler of the library's forms reports an
// escaping exception to; the host owns the application object, so each
// handler is wrapped in guarded() instead of relying on an application hook.
using ExceptionHandler = std::function<void(const std::exception &)>;

void setExceptionHandler(ExceptionHandler handler);
void clearExceptionHandler();
bool hasExceptionHandler();

// Hands the exception to the installed handler; without one, or when the
// handler itself fails, the text goes to standard error and a plain message box.
void reportException(std::exception_ptr error);

template <typename Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        reportException(std::current_exception());
    }
}

} // namespace platform
