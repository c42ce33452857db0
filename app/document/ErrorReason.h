// The words an exception carries, for the message or the log that names why work stopped.
#pragma once

#include <exception>
#include <string>
#include <utility>

/// The what() of the exception `error` holds, or "an error of no known kind" for one that is no
/// std::exception.
[[nodiscard]] inline std::string ErrorReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "an error of no known kind";
    }
}
