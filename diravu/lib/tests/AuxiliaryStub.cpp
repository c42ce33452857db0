// Stands in for the auxiliary programs: appends its name and arguments, one per line, to the
// file $AUX_STUB_LOG, creates each ".ycl" argument that does not exist yet and exits with
// $AUX_STUB_EXIT (0 when unset).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("AUX_STUB_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << std::filesystem::path(argv[0]).filename().string() << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << "--\n";
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.ends_with(".ycl") && !std::filesystem::exists(argument))
            std::ofstream(argument) << std::filesystem::path(argv[0]).filename().string();
    }
    const char* code = std::getenv("AUX_STUB_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
