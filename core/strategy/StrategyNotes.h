// What a strategy has to say beside its result: why an area made no path, or which heights it
// left without contours. The strategies are a library and print nothing; the program that runs
// them chooses where the notes go.
#pragma once

#include <functional>
#include <string>
#include <vector>

class StrategyNotes {
public:
    using Sink = std::function<void(const std::string& note)>;

    /// Sends every later note to `sink`; an empty sink keeps them for `take` again. Safe from
    /// any thread.
    static void setSink(Sink sink);
    /// Hands `note` (one line, no line end) to the sink, or keeps it when there is none.
    static void add(std::string note);
    /// The notes kept since the last call, oldest first (at most platform::NoteChannel::kKeptNotes);
    /// none are kept while a sink is set.
    [[nodiscard]] static std::vector<std::string> take();
};
