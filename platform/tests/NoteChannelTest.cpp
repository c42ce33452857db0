// A library's notes: kept until taken without a sink, handed on as they come with one, and kept
// only up to a bound.
#include "platform/NoteChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NoteChannelTest, KeptUntilTakenOrHandedToTheSinkInTurn)
{
    platform::NoteChannel notes;
    notes.add("first");
    notes.add("second");
    EXPECT_EQ(notes.take(), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(notes.take().empty());

    std::vector<std::string> seen;
    notes.setSink([&seen](const std::string& note) { seen.push_back(note); });
    notes.add("third");
    EXPECT_EQ(seen, (std::vector<std::string>{"third"}));
    EXPECT_TRUE(notes.take().empty()) << "a note given to the sink is not kept as well";

    notes.setSink({});
    for (std::size_t i = 0; i < platform::NoteChannel::kKeptNotes + 5; ++i)
        notes.add(std::to_string(i));
    const std::vector<std::string> kept = notes.take();
    ASSERT_EQ(kept.size(), platform::NoteChannel::kKeptNotes);
    EXPECT_EQ(kept.back(), std::to_string(platform::NoteChannel::kKeptNotes - 1)) << "the oldest are kept";
}

} // namespace
