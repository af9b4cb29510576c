#pragma once

#include <QString>
#include <exception>
#include <functional>

// The message of the exception a call raises, or an empty text when it raises none.
inline QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}
