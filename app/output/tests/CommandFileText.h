// Command-file text as the tests compare it: line ends aside, and without the time lines the
// predictor writes into a file it annotates.
#pragma once

#include <string>

namespace output::test {

inline std::string withoutLineEnds(std::string text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

/// The command file without the time lines the predictor puts in.
inline std::string withoutTimes(const std::string& text)
{
    std::string kept;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(from, end - from);
        if (!line.starts_with("(@QCL SET TOTALTIME=") && !line.starts_with("(@QCL SET PROGRESSTIME="))
            kept += line;
        from = end;
    }
    return kept;
}

} // namespace output::test
