// Feeds arbitrary bytes to the optimiser's CL reader, and what it reads to the writer: every record must be read or
// refused cleanly, never crash or touch memory outside the buffer.
#include "diravu/lib/ClFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavdiravu::ClReaderSettings settings;
    settings.nurbsDivision = 4;
    settings.plane = 1;
    tavdiravu::OpsCLR reader(settings);
    reader.openBytes(std::vector<std::uint8_t>(data, data + size));
    tavdiravu::OpsCLW writer(settings.plane, settings.origin);
    tavdiravu::ClRecord record;
    for (int i = 0; i < 100000 && reader.ReadNextMove(record, 1.0) == 1; ++i)
        writer.WriteRecord(record);
    writer.WriteFinal();
    writer.WriteSummary(0, 0, 0);
    return 0;
}
