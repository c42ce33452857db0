// The one place the strategies' notes pass through on their way to the program.
#include "core/strategy/StrategyNotes.h"

#include <mutex>
#include <utility>

namespace {

struct Channel {
    std::mutex mutex;
    StrategyNotes::Sink sink;
    std::vector<std::string> kept;
};

Channel& channel()
{
    static Channel notes;
    return notes;
}

} // namespace

void StrategyNotes::setSink(Sink sink)
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    c.sink = std::move(sink);
}

void StrategyNotes::add(std::string note)
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    if (c.sink)
        c.sink(note);
    else
        c.kept.push_back(std::move(note));
}

std::vector<std::string> StrategyNotes::take()
{
    Channel& c = channel();
    std::lock_guard lock(c.mutex);
    return std::exchange(c.kept, {});
}
