#include "cadio/CStlConverter.h"

#include "core/model/TAVTriModel.h"
#include "kernel/evalcore/PmInterrupt.h"

#include <cstdio>
#include <fstream>
#include <utility>

// Which kind of STL a file is goes by its size alone. A text file whose first bytes are all
// ASCII but whose length fits no facet count is text; a binary file whose header starts with
// "solid" and holds only ASCII is still binary when its length matches its count exactly, and
// no text STL of more than a few bytes has that length by chance.

CStlConverter::CStlConverter(std::string input, std::string output)
    : input_(std::move(input)), output_(std::move(output))
{
}

bool CStlConverter::isBinary() const
{
    return TAVTriModel::IsBinarySTLFile(input_.c_str());
}

bool CStlConverter::isText() const
{
    return std::ifstream(input_, std::ios::binary).is_open() && !isBinary();
}

bool CStlConverter::run()
{
    TAVTriModel model;
    bool read = false;
    if (isBinary()) {
        read = model.ReadBinarySTLModel(input_.c_str());
    } else if (isText()) {
        read = model.ReadTxtSTLModel(input_.c_str());
    } else {
        std::fprintf(stderr, "TAVCADIO: cannot open the STL file %s\n", input_.c_str());
        return false;
    }
    if (!read || model.IsEmpty()) {
        std::fprintf(stderr, "TAVCADIO: %s holds no readable STL facets\n", input_.c_str());
        return false;
    }
    if (PmInterrupt::IsStop()) // cancelled while reading: nothing is written
        return false;
    if (!model.WriteModel(output_.c_str())) {
        std::fprintf(stderr, "TAVCADIO: cannot write the model file %s\n", output_.c_str());
        return false;
    }
    return true;
}
