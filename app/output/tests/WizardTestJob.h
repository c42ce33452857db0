// A process for the output wizard's tests: output on, its path files in the job's folder and a
// short cut at 8000 rpm, read back as a job reads it. The caller appends it to the project.
#pragma once

#include "app/output/QuickOperations.h"
#include "app/output/QuickOperationPaths.h"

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

/// A facing path of 40 x 30 with a 3 mm flat tool, 1 deep, and how to send it: the quick
/// operations' output of `path`.
inline QuickOutput facingOutput(std::unique_ptr<TPMCLPath>& path)
{
    CCutFacePath facing;
    facing.tool.diameter = 3.0;
    facing.cond = QuickPathCondition{300.0, 8000, 0.5, 1.5};
    facing.sizeX = 40.0;
    facing.sizeY = 30.0;
    facing.depth = 1.0;
    path = facing.BuildPath();
    QuickOutput output;
    output.path = path.get();
    output.fileName = "CutFace.prn";
    output.titleId = 43064;
    output.jobKind = 3;
    output.shift = TPMVec3D(-20, -15, 0);
    output.tool.m_strName = "flat 3.0";
    return output;
}

} // namespace output::test
