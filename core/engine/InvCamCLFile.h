// The CL writer as the calculation steps use it: each write forwards to the engine's CL file and
// turns a refused or failed record into InvCamExceptionCLFile, so the steps need not test every
// record they write. Each write returns true or throws: its result carries nothing to check.
#pragma once

#include "core/engine/IofPoint.h"

class IofClFile;

class InvCamCLFile {
public:
    /// `clFile` is not owned.
    explicit InvCamCLFile(IofClFile* clFile) : m_pClFile(clFile) { }
    virtual ~InvCamCLFile() = default;

    bool WriteMove(int kind, const IofPoint3d& p);
    bool WriteFeed(int mode, double feed);
    bool WriteCode410(int flag, int count);
    bool WritePoint(int index, const IofPoint3d& p);
    bool WriteMode400(int code);
    bool WriteMode450(int code);
    bool WriteMode500(int code);
    bool WriteMode550(int code);
    bool WriteValue600(int index, double value);

private:
    IofClFile* m_pClFile;
};
