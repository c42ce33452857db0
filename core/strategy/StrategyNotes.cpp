// The one place the strategies' notes pass through on their way to the program.
#include "core/strategy/StrategyNotes.h"

#include "platform/NoteChannel.h"

#include <utility>

namespace {

platform::NoteChannel& channel()
{
    static platform::NoteChannel notes;
    return notes;
}

} // namespace

void StrategyNotes::setSink(Sink sink)
{
    channel().setSink(std::move(sink));
}

void StrategyNotes::add(std::string note)
{
    channel().add(std::move(note));
}

std::vector<std::string> StrategyNotes::take()
{
    return channel().take();
}
