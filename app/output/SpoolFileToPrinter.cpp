// The copy loop from a command file into a raw print job.
#include "app/output/SpoolFileToPrinter.h"

#include "app/output/CPrintSpool.h"
#include "app/document/BusyMessageBox.h"

#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kChunkBytes = 1000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool CopyFileToSpool(CPrintSpool& spool, const std::string& path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file == nullptr)
        return false;
    char buffer[kChunkBytes];
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, kChunkBytes, file.get());
        if (std::ferror(file.get()))
            throw CommandFileReadError("The file " + path + " could not be read.");
        if (spool.Write(std::string_view(buffer, read)) == 0)
            return false;
        if (read < kChunkBytes)
            return true;
    }
}

bool SpoolFileToPrinter(const std::string& printer, const std::string& path)
{
    CPrintSpool spool;
    spool.m_strPrinterName = printer;
    if (spool.Open(path.c_str()) == 0)
        return false;
    bool copied = false;
    try {
        copied = CopyFileToSpool(spool, path);
    } catch (const CommandFileReadError& error) {
        (void)BusyMessageBox(QString::fromStdString(error.what()));
    }
    // A print server that broke off or stopped answering: the user is told why nothing was sent
    // (a file that could not be read was said above).
    const auto sayWhy = [&spool] {
        if (!spool.GetError().empty())
            (void)BusyMessageBox(QString::fromStdString(spool.GetError()));
    };
    if (!copied) {
        sayWhy();
        spool.Abort();
        return false;
    }
    if (spool.Close() == 0) {
        sayWhy();
        return false;
    }
    return true;
}
