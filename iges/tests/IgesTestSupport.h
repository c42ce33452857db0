// Test helpers: an IGES file read into the library's class-wide state, and ownership of the
// library's reference-counted results.
#pragma once

#include "iges/base/SgObject.h"
#include "iges/file/SgIgesFile.h"
#include "iges/tests/IgesFixture.h"

#include <string>

namespace igestest {

/// Holds one reference on an object for the scope.
template <typename T> using Ref = SgHeld<T>;

/// An IGES file read and parsed; `code` is targetFile's result, else parse's.
struct ParsedFile {
    Ref<SgIgesFile> file{new SgIgesFile()};
    int code = 0;

    explicit ParsedFile(const std::string& path)
    {
        code = file->targetFile(path.c_str());
        if (code == 0)
            code = file->parse();
    }
};

/// Builds the file, writes it into `dir` and parses it.
inline int parseBuilt(const TempDir& dir, const IgesBuilder& builder, Ref<SgIgesFile>& holder)
{
    const std::string path = dir.write("model.igs", builder.build());
    int code = holder->targetFile(path.c_str());
    if (code == 0)
        code = holder->parse();
    return code;
}

} // namespace igestest
