// Where a library's notes go: what it has to say beside its results (a record it skipped, a
// count it capped, a request it could not answer). A library prints nothing; the program that
// uses it chooses where its notes go, and a program without a sink can take them afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class NoteChannel {
public:
    using Sink = std::function<void(const std::string& note)>;
    /// Notes kept without a sink; later ones are dropped, so a library that notes every item
    /// of a huge input cannot fill the memory.
    static constexpr std::size_t kKeptNotes = 1000;

    /// Sends every later note to `sink`; an empty sink keeps them for `take` again. Safe from
    /// any thread; the sink is called under the channel's lock, one note at a time.
    void setSink(Sink sink);
    /// Hands `note` (one line, no line end) to the sink, or keeps it when there is none.
    void add(std::string note);
    /// The notes kept since the last call, oldest first; none are kept while a sink is set.
    [[nodiscard]] std::vector<std::string> take();

private:
    std::mutex m_mutex;
    Sink m_sink;
    std::vector<std::string> m_kept;
};

} // namespace platform
