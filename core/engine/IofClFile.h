// The engine's CL writer: builds each YCL record from typed arguments, refuses arguments outside
// the record's range, and keeps the running statistics of the tool motion (rapid and cutting
// length and time, lowest and highest cut) that the closing comment lines report.
//
// A record that reaches the file and is not written there (nothing open, a type the length
// table refuses, a write the disk refuses) marks the writer failed until the next Open, and
// Close then reports the failure: a calculation checks Open and Close, not every record. A
// record whose arguments are outside its range, or that has nothing to say (an empty name, an
// undefined value), is not written and returns false without marking the writer: the steps
// write such records on purpose and go on.
#pragma once

#include "core/engine/IofPoint.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PmCld;
}

class IofClFile {
public:
    /// One chuck of the tool holder, in the order the link file gives its values.
    struct Chuck {
        double topDiam = 0;
        double usefulLeng = 0;
        double botDiam = 0;
        double orgHeight = 0;
        double height = 0;
    };

    /// Longest comment line in bytes (a longer one is cut on a character boundary).
    static constexpr std::size_t kMaxComment = 255;
    static constexpr std::size_t kMaxMessage = 215;

    explicit IofClFile(const char* path);
    virtual ~IofClFile();
    IofClFile(const IofClFile&) = delete;
    IofClFile& operator=(const IofClFile&) = delete;

    /// Creates (or empties) the data file. False, staying closed and failed, when it cannot be
    /// made.
    [[nodiscard]] virtual bool Open();
    /// Closes the data file, which then takes its final name. False when it could not be
    /// completed, a record since Open was not written, or nothing was open.
    [[nodiscard]] virtual bool Close();
    /// True once a record since the last Open (or the failed Open itself) was not written.
    [[nodiscard]] bool IsFailed() const { return m_bFailed; }
    /// Why the writer failed first since the last Open (the file and the system's reason, or
    /// the record refused); empty while it has not.
    [[nodiscard]] const std::string& GetError() const { return m_error; }
    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    [[nodiscard]] const std::string& GetPath() const { return m_path; }

    void ResetStatistics(double rapidFeed);
    void ResetExtents();

    // Records.
    bool WriteFromPoint(const IofPoint3d& p);
    bool WriteToolChange(int toolNumber, int lengCorrect, int diamCorrect, int a, int b);
    bool WriteCode151(int value);
    bool WriteSpindle(int speed);
    bool WriteFeed(int mode, double feed);
    bool WriteCode400(int flag);
    bool WriteCode410(int flag, int count);
    bool WriteMove(int kind, const IofPoint3d& p);
    bool WriteReturnHome();
    bool WriteComment(std::string_view text);
    bool WriteMessage(int value, std::string_view text);
    bool WritePoint(int index, const IofPoint3d& p);
    bool WriteEditComment(int value, std::string_view text);
    bool WriteVersion(int version);
    bool WritePathPosition(int flag);
    bool WriteCutMode(int value);
    bool WriteInfoKey(int value);
    bool WriteMode400(int code);
    bool WriteMode450(int code);
    bool WriteMode500(int code);
    bool WriteMode550(int code);
    bool WriteValue600(int index, double value);
    bool WriteCode610();
    bool WriteTransform(const double matrix[4][4]);
    bool WriteDataEnd();
    bool WriteCode910();
    bool WriteError(int code, int value, std::string_view text);

    // Comment lines.
    bool WriteToolShape(double diameter, double radius);
    bool WriteFlatToolShape(double diameter);
    bool WriteBlade(int n);
    bool WriteSpindleComment(int s);
    bool WriteFeedComment(double f);
    bool WriteToolNumber(int t);
    bool WriteDiamCorrect(int d);
    bool WriteLengCorrect(int h);
    bool WriteAllowance(double a);
    bool WriteAllowance2(double a);
    bool WriteInsideDiam(double d, double depth);
    bool WriteEdgeWidth(double w);
    bool WriteEdgeLength(double l);
    bool WriteShank(double length, double diameter);
    bool WriteToolLength(double l);
    bool WriteActualToolLength(double l);
    bool WriteTaper(bool lower, double z, double angle, double diameter);
    bool WriteHolder(double topDiam, double botDiam, double height, double orgHeight, double usefulLeng);
    bool WriteChucks(int count, const Chuck* chucks);
    bool WriteMaterial(std::string_view text);
    bool WriteToolName(std::string_view text);
    bool WriteLife(double l);
    bool WriteInitPos(const IofPoint3d& p, bool bottom);
    bool WriteClear(double z, bool bottom);
    bool WriteCutterLoc(bool center);
    bool WriteDate(std::string_view text);
    bool WriteClFileName(std::string_view text);
    bool WriteArcRadii(bool clockwise);
    bool WriteCutLength(double l);
    bool WriteFeedLength(double l);
    bool WriteHeights(bool bottom, double lowest, double highest);
    bool WriteTime(double minutes);
    bool WriteChange();

    // Statistics read by the closing sequence.
    [[nodiscard]] double GetCutLength() const { return m_cutLength; }
    [[nodiscard]] double GetRapidLength() const { return m_rapidLength; }
    [[nodiscard]] double GetCutTime() const { return m_cutTime; }
    [[nodiscard]] double GetRapidTime() const { return m_rapidTime; }
    [[nodiscard]] double GetLowest() const { return m_lowest; }
    [[nodiscard]] double GetHighest() const { return m_highest; }
    [[nodiscard]] const IofPoint3d& GetCurrentPoint() const { return m_current; }

    static constexpr double kNoLowest = 99999999.0;
    static constexpr double kNoHighest = -99999999.0;

private:
    bool WriteRecord(std::span<const std::uint8_t> bytes);
    /// Marks the writer failed; the first reason since Open is the one kept.
    void Fail(const std::string& reason);
    bool WriteMode(int code, int lo, int hi);
    bool WriteSub(int subCode, std::span<const std::uint8_t> data);
    /// Formats a comment (cut to kMaxComment bytes) and writes it as record 610.
    bool Comment(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CountMove(bool rapid, const IofPoint3d& to);

    engine::PmCld* m_pCld = nullptr;
    std::string m_path;
    bool m_bOpen = false;
    bool m_bFailed = false;
    std::string m_error;
    double m_lengthTol = 0.01;
    /// Radians (about 0.11 degrees): a taper angle within this of none or of upright has no
    /// cone to write and is refused: the record gives the angle to a tenth of a degree, about
    /// this much, so a cone closer to none or to upright could not be told from them.
    static constexpr double kAngleTolRad = 0.002;
    double m_angleTol = kAngleTolRad;
    double m_rapidFeed = -1;
    std::int32_t m_feedMode = -1;
    double m_feed = -1;
    std::int32_t m_spindle = -1;
    bool m_bPositionKnown = false;
    IofPoint3d m_start{};
    IofPoint3d m_current{};
    bool m_bRapidLengthOn = false;
    double m_rapidLength = 0;
    bool m_bRapidTimeOn = false;
    double m_rapidTime = 0;
    bool m_bCutLengthOn = false;
    double m_cutLength = 0;
    bool m_bCutTimeOn = false;
    double m_cutTime = 0;
    double m_lowest = kNoLowest;
    double m_highest = kNoHighest;
    double m_arcRadii[4] = {-1, -1, -1, -1};
};

/// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character.
std::string_view IofCutText(std::string_view text, std::size_t limit);
