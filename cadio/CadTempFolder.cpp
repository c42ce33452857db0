/*
 * Holds the run's single folder in a function-local static and keeps the termination handler's
 * cleanup path in step with it: `path` registers the folder once it is made, and `remove`
 * withdraws that path before the folder goes.
 */
#include "cadio/CadTempFolder.h"

#include "platform/PrivateTempFolder.h"
#include "platform/TerminationHandler.h"

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<platform::PrivateTempFolder>& folder()
{
    static std::unique_ptr<platform::PrivateTempFolder> made;
    return made;
}

} // namespace

const std::filesystem::path& CadTempFolder::path()
{
    std::unique_ptr<platform::PrivateTempFolder>& made = folder();
    if (!made) {
        auto fresh = std::make_unique<platform::PrivateTempFolder>(std::filesystem::current_path(), "TAVCADIO");
        if (!fresh->ok())
            throw std::runtime_error("no folder for intermediate files: " + fresh->error());
        // Stored only after the `ok` check, so when making it throws, the next call tries again.
        made = std::move(fresh);
        platform::setTerminationCleanupFolder(made->path());
    }
    return made->path();
}

void CadTempFolder::remove()
{
    platform::setTerminationCleanupFolder({});
    folder().reset();
}
