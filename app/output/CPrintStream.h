// An output stream of machine data: where a command file's bytes go when they are not sent
// through a machine driver.
#pragma once

#include <string>
#include <string_view>

class CPrintStream {
public:
    CPrintStream() = default;
    virtual ~CPrintStream() = default;
    CPrintStream(const CPrintStream&) = delete;
    CPrintStream& operator=(const CPrintStream&) = delete;

    /// Starts a document named `documentName`; non-zero on success. The base has nowhere to go.
    virtual int Open(const char*) { return 0; }
    /// Ends the document; non-zero on success.
    virtual int Close() { return 1; }
    /// Writes the bytes; non-zero on success. The base takes nothing.
    virtual int Write(std::string_view) { return 0; }
    int WriteString(const std::string& text) { return Write(text); }
};
