// One channel of notes between a library and the program that uses it.
#include "platform/NoteChannel.h"

#include <utility>

namespace platform {

void NoteChannel::setSink(Sink sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void NoteChannel::add(std::string note)
{
    std::lock_guard lock(m_mutex);
    if (m_sink)
        m_sink(note);
    else if (m_kept.size() < kKeptNotes)
        m_kept.push_back(std::move(note));
}

std::vector<std::string> NoteChannel::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_kept, {});
}

} // namespace platform
