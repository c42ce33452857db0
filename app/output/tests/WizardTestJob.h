// A process for the output wizard's tests: output on, its path files in the job's folder and a
// short cut at 8000 rpm, read back as a job reads it. The caller appends it to the project.
#pragma once

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "math/TPMCLPath.h"

#include <gtest/gtest.h>

#include <string>

namespace output::test {

inline TAVProcess* makeOutputProcess(TAVFile& job, const std::string& name)
{
    auto* process = new TAVProcess;
    process->SetProcessName(name);
    process->SetOutPutFlag(true);
    process->SetYCLFileName(job.GetFullFileName(name + ".ycl"));
    process->SetPrnFileName(job.GetFullFileName(name + ".prn"));
    TPMCLPath path;
    path.SetSpindle(8000);
    path.SetTAVCuttingType(0);
    TPMCLPathElm move;
    move.SetCuttingInfo(0, 300.0f, 8000);
    move.AddPoint(0, 0, 5);
    move.AddPoint(10, 0, 5);
    path.AddElm(move);
    EXPECT_TRUE(path.WriteYCLFormat(process->GetYCLFileName().c_str()));
    EXPECT_TRUE(process->ReadCLPath());
    return process;
}

} // namespace output::test
