// The writers' locale switch: the language table, what a missing or unknown language does, and
// numbers that stay C-formatted whatever the language.
#include "core/TAVLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <thread>

TEST(TAVLocale, LanguageIdsSwitchToTheirLocaleName)
{
    struct Case {
        std::optional<std::int32_t> languageId;
        const char* expected; // after C, then the language switch
    };
    const Case cases[] = {
        {1041, "Japanese"},
        {1033, "English_United States"},
        {1036, "French"},
        {1031, "German"},
        {1040, "Italian"},
        {1034, "Spanish"},
        {2052, "Chinese_China"},
        {1028, "Chinese_Taiwan"},
        {1049, "C"},         // not in the table: unchanged
        {std::nullopt, "C"}, // no value: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageId.value_or(-1));
        SetLanguageIdSource([&c] { return c.languageId; });
        SetClassicLocale();
        EXPECT_EQ(GetCurrentLocaleName(), "C");
        SetLanguageLocale();
        EXPECT_EQ(GetCurrentLocaleName(), c.expected);
    }
    SetLanguageIdSource(nullptr);
}

TEST(TAVLocale, UnknownLanguageKeepsTheLanguageInForce)
{
    SetLanguageIdSource([] { return std::optional<std::int32_t>(1031); });
    SetLanguageLocale();
    EXPECT_EQ(GetCurrentLocaleName(), "German");
    SetLanguageIdSource([] { return std::optional<std::int32_t>(1049); });
    SetLanguageLocale();
    EXPECT_EQ(GetCurrentLocaleName(), "German");
    SetLanguageIdSource(nullptr);
    SetLanguageLocale();
    EXPECT_EQ(GetCurrentLocaleName(), "German");
}

TEST(TAVLocale, SwitchBelongsToTheCallingThreadAndNumbersStayC)
{
    SetLanguageIdSource([] { return std::optional<std::int32_t>(1031); });
    SetLanguageLocale();
    std::string otherThread;
    std::thread([&] { otherThread = GetCurrentLocaleName(); }).join();
    EXPECT_EQ(otherThread, "C");

    // Between the two switches a writer's "%lf" of 1.5 reads "1.500000" whatever the language.
    SetClassicLocale();
    char text[32];
    std::snprintf(text, sizeof text, "%lf", 1.5);
    EXPECT_STREQ(text, "1.500000");
    SetLanguageLocale();
    std::snprintf(text, sizeof text, "%lf", 1.5);
    EXPECT_STREQ(text, "1.500000");
    SetLanguageIdSource(nullptr);
}
