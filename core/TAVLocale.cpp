// Per-thread record of the writers' locale switch, and the language table.
#include "core/TAVLocale.h"

#include <mutex>
#include <utility>

namespace {

struct LanguageEntry {
    std::int32_t id;
    const char* localeName;
};

// Searched in this order.
constexpr LanguageEntry kLanguages[] = {
    {1041, "Japanese"}, {1033, "English_United States"}, {1036, "French"},         {1031, "German"}, {1040, "Italian"},
    {1034, "Spanish"},  {2052, "Chinese_China"},         {1028, "Chinese_Taiwan"},
};

// Always one of the static names of the table, or "C".
thread_local const char* currentLocaleName = "C";

std::mutex sourceMutex;
LanguageIdSource languageIdSource;

} // namespace

void SetClassicLocale()
{
    currentLocaleName = "C";
}

void SetLanguageLocale()
{
    LanguageIdSource source;
    {
        std::lock_guard lock(sourceMutex);
        source = languageIdSource;
    }
    if (!source)
        return;
    const std::optional<std::int32_t> id = source();
    if (!id)
        return;
    if (const char* name = LocaleNameOfLanguage(*id))
        currentLocaleName = name;
}

std::string GetCurrentLocaleName()
{
    return currentLocaleName;
}

const char* LocaleNameOfLanguage(std::int32_t languageId)
{
    for (const LanguageEntry& entry : kLanguages)
        if (entry.id == languageId)
            return entry.localeName;
    return nullptr;
}

void SetLanguageIdSource(LanguageIdSource source)
{
    std::lock_guard lock(sourceMutex);
    languageIdSource = std::move(source);
}
