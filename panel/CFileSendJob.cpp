/*
 * Copies a file to the print channel block by block as one document, which is closed after the
 * last block and cancelled when a read or write fails.
 */
#include "panel/CFileSendJob.h"

#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kBlockBytes = 1000;

} // namespace

bool CFileSendJob::run(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::unique_ptr<CPrintStream> stream = channel(queueName);
    if (stream == nullptr || !stream->open(documentName))
        return false;
    char block[kBlockBytes];
    for (;;) {
        in.read(block, kBlockBytes);
        const auto read = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            stream->cancel();
            return false;
        }
        // The cut applies to this block alone: a zero at offset 300 sends 300 bytes and drops the
        // other 700, and the next read still starts after the full block.
        const void* zero = std::memchr(block, '\0', read);
        const std::size_t text =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - block) : read;
        if (!stream->writeBytes(block, text)) {
            stream->cancel();
            return false;
        }
        if (read < kBlockBytes)
            break;
    }
    return stream->close();
}
