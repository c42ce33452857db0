// The engine's link-file reader: the YLK grammar of IofLinkFile on one link file. The strategies'
// parameter records read their link file through it as well.
#pragma once

#include "core/engine/IofLinkFile.h"

class InvCamParameter;

class InvLinkFile : public IofLinkFile {
public:
    /// Stores the path; the file is not opened yet.
    explicit InvLinkFile(const char* path);
    ~InvLinkFile() override;

    /// Reads the engine's parameter table from the file; null when it cannot be opened.
    InvCamParameter* ReadCamParameter();
};
