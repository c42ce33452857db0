// Internal working copy of a polyline that judges whether it runs up a wall. Not part of the
// library's interface.
#pragma once

#include "math/TPMPntsLine.h"

class TPMJUDPntsLine : public TPMPntsLine {
public:
    /// Copies the points of source (not owned; must outlive this object).
    explicit TPMJUDPntsLine(const TPMPntsLine* source);
    TPMJUDPntsLine(const TPMJUDPntsLine&) = delete;
    TPMJUDPntsLine& operator=(const TPMJUDPntsLine&) = delete;
    ~TPMJUDPntsLine() override;

    /// Reduces the copy by tol, then looks for a segment longer than minLength whose direction
    /// rises or falls steeper than angle (radians).
    bool JudgeWallElm(double angle, double minLength, double tol);

private:
    const TPMPntsLine* source_;
};
