// The base of igesconv's converted geometry, with the library-wide tolerance, and the two
// simplest geometries: points and lines with their legality checks.
//
// Matrices are 4 x 4 doubles row after row; a point (x, y, z) is transformed as the row vector
// (x, y, z, 1) times the matrix, so the translation stands in the fourth row.
#pragma once

#include "iges/base/SgObject.h"

class IgPoint;
class IgLine;

class SgGeometry : public SgObject {
public:
    /// The conversion tolerance shared by the whole library (model units); written by the caller
    /// before a file is parsed.
    static double tolerance;

    static void setTolerance(double value) { tolerance = value; }
    static double getTolerance() { return tolerance; }
    void directorySeq(int sequence) { directory_seq = sequence; }
    int directorySeq() const { return directory_seq; }

    virtual int isPoint() const { return 0; }
    /// Transforms the geometry by a 4 x 4 matrix; the base does nothing.
    virtual void affineConvert(const double* matrix);

protected:
    int directory_seq = 0;
};

class SgPoint : public SgGeometry {
public:
    SgPoint() = default;
    explicit SgPoint(const double* p);
    /// A point at the entity's coordinates as read (no matrix applied), with its sequence number.
    static SgPoint* construct(const IgPoint* entity);

    int isPoint() const override { return 1; }
    void affineConvert(const double* matrix) override;
    const double* getPoint() const { return point; }
    /// 2002 when a coordinate lies beyond +-1e6, else 0.
    int legalCheck() const;

    double point[3] = {0, 0, 0};
};

class SgLine : public SgGeometry {
public:
    SgLine() = default;
    SgLine(const double* p, const double* q);
    /// A line between the entity's points as read (no matrix applied), with its sequence number.
    static SgLine* construct(const IgLine* entity);

    void affineConvert(const double* matrix) override;
    const double* startPoint() const { return start_point; }
    const double* endPoint() const { return end_point; }
    double length() const;
    /// 2003 when the ends are less than 1e-6 apart, 2002 when a coordinate lies beyond +-1e6,
    /// else 0.
    int legalCheck() const;
    static int legalCheck(const double* p, const double* q);

    double start_point[3] = {0, 0, 0};
    double end_point[3] = {0, 0, 0};
};

/// Coordinates beyond this magnitude are rejected with 2002.
inline constexpr double kIgesCoordinateLimit = 1e6;
/// Points or lengths below this count as degenerate (2003).
inline constexpr double kIgesDegenerateLength = 1e-6;
