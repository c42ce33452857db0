// Base of every engine and kernel object: the calculation-log channel, the information log,
// the CL-file reference and the three unit axes.
#pragma once

#include "core/engine/IofPoint.h"

#include <ostream>
#include <string>

class IofLogFile;
class IofClFile;

class IofObject {
public:
    /// The calculation-log channel: writes only while a log is attached and open.
    class LogFile {
    public:
        LogFile() = default;
        explicit LogFile(IofLogFile* log) : m_pLog(log) { }

        const LogFile& operator<<(const char* text) const;
        const LogFile& operator<<(const std::string& text) const { return *this << text.c_str(); }
        const LogFile& operator<<(int value) const;
        /// Written with 6 significant digits and the decimal point always shown.
        const LogFile& operator<<(double value) const;
        /// The three coordinates separated by two blanks.
        const LogFile& operator<<(const IofPoint3d& p) const;

        void Attach(IofLogFile* log) { m_pLog = log; }
        IofLogFile* Get() const { return m_pLog; }
        bool IsOpen() const;
        void Flush() const;

    private:
        IofLogFile* m_pLog = nullptr;
    };

    IofObject();
    virtual ~IofObject();

    IofObject(const IofObject&) = default;
    IofObject& operator=(const IofObject&) = default;

    /// Copies the three references (calculation log, information log, CL file) from `other`,
    /// as a creator does for the objects it makes.
    void CopyReferences(const IofObject& other);

    /// normal = (p3 - p2) x (p1 - p2), made unit when longer than ioftol::kUnitLengthMm; true when its length
    /// exceeds ioftol::kShortMm.
    static bool GetTriangleNormal(const IofPoint3d& p1, const IofPoint3d& p2, const IofPoint3d& p3, IofPoint3d& normal);
    /// A diagnostic drawing into the CL file: the triangle's outline and, for d above 0.001, a
    /// whisker of length d along its normal from the centroid. False when a record was refused.
    [[nodiscard]] bool WriteTriangle(const IofPoint3d& p1, const IofPoint3d& p2, const IofPoint3d& p3, double d);

    /// Thins n points in place: drops the points where the chain turns by no more than
    /// `angle` and moves by less than `tolerance`; with `closed` also the closing point of a
    /// closed chain. 0, or -1..-4 for degenerate geometry (points unchanged).
    int ReducePoints2d(IofPoint2d* points, int& count, double tolerance, double angle, bool closed) const;

    LogFile m_log;
    IofLogFile* m_pInfoLog = nullptr;
    IofClFile* m_pClFile = nullptr;
    double m_matrix[3][3];

    // Unit axes set by the constructor and never changed.
    double m_axisX[3];
    double m_axisY[3];
    double m_axisZ[3];
};

/// Writes a double to `os` as the kernel's logs do: 6 significant digits, point always shown.
void IofWriteLogDouble(std::ostream& os, double value);
