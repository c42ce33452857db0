// The .desktop entry and the project MIME type.
#include "app/shell/ShellRegistration.h"

#include "platform/KnownFolder.h"
#include "platform/ReplaceFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool writeIfChanged(const std::filesystem::path& file, const std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text)
        return true;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    return platform::replaceFile(file, text.data(), text.size(), ".new");
}

std::string quotedExec(const std::string& path)
{
    // Desktop entry Exec quoting: the path in double quotes with \, ", ` and $ escaped.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\\' || c == '"' || c == '`' || c == '$')
            quoted += "\\";
        quoted.push_back(c);
    }
    return quoted + "\"";
}

} // namespace

bool RegisterShellFileTypes(const std::string& programPath)
{
    const std::filesystem::path data = platform::knownFolderLocation(platform::KnownFolder::UserAppData);
    const std::string desktop = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Carvona\n"
                                "Exec=" +
                                quotedExec(programPath) +
                                " %f\n"
                                "MimeType=application/x-carvona-project;model/stl;\n"
                                "Categories=Graphics;Engineering;\n"
                                "Terminal=false\n";
    const std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"application/x-carvona-project\">\n"
                             "    <comment>Carvona Files</comment>\n"
                             "    <glob pattern=\"*.tpj\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n";
    const bool entry = writeIfChanged(data / "applications" / "carvona.desktop", desktop);
    const bool type = writeIfChanged(data / "mime" / "packages" / "carvona.xml", mime);
    return entry && type;
}
