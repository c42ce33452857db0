// Feeds arbitrary bytes to the job stream's readers: the primitives, object references and the
// presentable data part, through both the plain and the gzip path. The first bytes of the input
// are a script of reads; the rest is the file. Every failure must be a stream exception or a
// false result, never a crash, a hang or an allocation the file's bytes do not pay for.
#include "core/TAVCoreObjectFile.h"
#include "core/TAVPresentableObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr std::size_t kScriptBytes = 12;

// One scratch name per fuzzing process, so that parallel jobs do not share a file.
std::string scratchPath(const char* kind)
{
    static const std::string base = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-objectstream-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return base + kind;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size, bool gzip)
{
    TAVCoreFileIO out;
    out.SetGzip(gzip);
    // Both throw on a failure, which ends the run: the input is then not the one fuzzed.
    static_cast<void>(out.OpenWrite(path));
    static_cast<void>(out.WriteBytes(data, size));
    out.Close();
}

void runScript(TAVCoreObjectFile& file, const std::uint8_t* script, std::size_t length)
{
    // The script drives the reader down every path; a false is one of the outcomes it explores
    // and what the fuzzer watches for is a crash or a leak, not a result.
    for (std::size_t i = 0; i < length; ++i) {
        std::int32_t i32 = 0;
        double d = 0;
        std::string text;
        platform::Guid guid;
        std::uint8_t buffer[64];
        int count = 0;
        switch (script[i] % 8) {
        case 0:
            static_cast<void>(file.ReadInt(i32));
            break;
        case 1:
            static_cast<void>(file.ReadDouble(d));
            break;
        case 2:
            static_cast<void>(file.ReadString(text));
            break;
        case 3:
            static_cast<void>(file.ReadGUID(guid));
            break;
        case 4:
            static_cast<void>(file.ReadBytes(buffer, script[i] % sizeof buffer, count));
            break;
        case 5:
            if (file.ReadPointer(i32))
                (void)file.FindPointer(i32);
            break;
        case 6: {
            TAVPresentableObject object;
            static_cast<void>(object.LoadObjectDataPart(file));
            object.RemapPointer(file);
            break;
        }
        case 7: {
            TAVObject* found = file.FindPointer(1);
            (void)found;
            break;
        }
        }
    }
}

} // namespace

// The fuzzer links no OpenGL context: the presentable objects' destructors call glDeleteLists,
// which GLVND turns into nothing without a current context.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kScriptBytes)
        return 0;
    const std::uint8_t* script = data;
    const bool compressThroughWriter = (script[0] & 0x80) != 0;
    const std::string path = scratchPath(compressThroughWriter ? ".gz" : ".bin");
    writeFile(path, data + kScriptBytes, size - kScriptBytes, compressThroughWriter);

    TAVCoreObjectFile file;
    try {
        static_cast<void>(file.OpenRead(path)); // throws when the file does not open
        runScript(file, script, kScriptBytes);
    } catch (const TAVCoreFileIOException&) {
    } catch (const TAVCoreObjectFileException&) {
    }
    file.Close();
    std::remove(path.c_str());
    return 0;
}
