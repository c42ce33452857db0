// Path parameter record: defaults, the tool it carries, and the partial reset between paths.
#include "math/TPMPathInfo.h"

#include <cstring>

TPMPathInfo::TPMPathInfo() = default;

TPMPathInfo::~TPMPathInfo()
{
    Clear();
}

void TPMPathInfo::SetEditMode(const int& ver, const char* comment)
{
    editModeVer_ = ver;
    // A null comment empties the text, but the version has been stored by then.
    if (comment == nullptr) {
        editModeComment_.clear();
        return;
    }
    // strnlen stops at the limit, so a longer text is neither scanned nor copied beyond it.
    editModeComment_.assign(comment, strnlen(comment, kMaxEditModeComment));
}

void TPMPathInfo::SetCode(const int& code1, const int& code2, const int& code3, const int& code4)
{
    toolCode_[0] = code1;
    toolCode_[1] = code2;
    toolCode_[2] = code3;
    toolCode_[3] = code4;
}

void TPMPathInfo::GetToolCode(int& code1, int& code2, int& code3, int& code4) const
{
    code1 = toolCode_[0];
    code2 = toolCode_[1];
    code3 = toolCode_[2];
    code4 = toolCode_[3];
}

void TPMPathInfo::SetToolTaper(const double& lowerDia, const double& upperDia, const double& value,
                               const bool& valueIsAngle)
{
    // The tip is described by radii, hence the halving; value goes through unchanged because it is
    // an angle or a length. The two fields below must follow the tip, since GetToolDia and
    // GetToolConerR read them and not the tool.
    tool_.SetToolTipTaper(lowerDia / 2.0, upperDia / 2.0, value, valueIsAngle);
    toolDia_ = upperDia;
    toolCornerR_ = 0.0;
}

void TPMPathInfo::SetToolTaper(const PmToolTaper& taper)
{
    tool_.SetToolTipTaper(taper);
    toolDia_ = 2.0 * taper.upperRad;
    toolCornerR_ = 0.0;
}

TPMTool TPMPathInfo::GetPmTool() const
{
    // SetToolDia and SetToolConerR change only the plain fields, never tool_. A tool that is not
    // tapered is therefore built afresh from those fields on each call.
    if (tool_.GetToolTipType() == PmToolType::Taper)
        return tool_;
    TPMTool tool;
    tool.SetToolTip(toolDia_, toolCornerR_);
    return tool;
}

void TPMPathInfo::Initialize()
{
    clVer_ = -1;
    pathPos_ = 0;
    editModeVer_ = -1;
    profileMode_ = -1;
    clInfoKey_ = -1;
    coolKind_ = -1;
    fromPoint_.SetZero();
    toolRotDir_ = 0;
    unitFeed_ = 0;
    mainFeed_ = 0.0f;
    appFeed_ = 0.0f;
    SetCode(-1, -1, -1, -1);
    toolDia_ = 0.0;
    toolCornerR_ = 0.0;
    gCode_ = -1;
    mainSpindle_ = -1;
    margin_ = 0.0;
    thick_ = 0.0;
    xyPitch_ = 0.0;
    zPitch_ = 0.0;
    indexCuttingAngle_ = -1.0;
    tool_.DeleteTool();
    minMax_.Initalize();
}

void TPMPathInfo::CopyParam(const TPMPathInfo& other)
{
    // Without this test, copying a record onto itself would reset its own values before they were
    // read.
    if (&other == this)
        return;
    Clear();
    *this = other;
    // Runs after the assignment, which has already copied tool_ member by member, so the tool
    // finally held is the one this call leaves.
    tool_.Copy(other.tool_);
}
