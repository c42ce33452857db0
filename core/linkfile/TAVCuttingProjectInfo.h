// The common part of the strategies' parameter records and its YLK link file: the record writes
// the sections every process shares (header, attributes, features, cut entity, tool, precision,
// optimisation) and reads them back; the records of the cutting modes add their own CONDITION,
// APPROAH and FEATUREINFO sections through the virtual operations.
#pragma once

#include "core/linkfile/TAVCuttingMode.h"
#include "math/TPMBox3D.h"
#include "math/TPMPathInfo.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InvLinkFile;
class TPMCLPath;

class TAVCuttingProjectInfo : public TPMPathInfo {
public:
    /// No link file; cutting type 1, index angle -1, YCL file "Normal.ycl", mode none.
    TAVCuttingProjectInfo();
    /// The same on the link file `ylkFileName`.
    explicit TAVCuttingProjectInfo(const char* ylkFileName);
    /// Copies the path settings, the four names, the mode, the read reduction and the boxes;
    /// an open output or reader stays with the record that opened it.
    TAVCuttingProjectInfo(const TAVCuttingProjectInfo& other);
    TAVCuttingProjectInfo& operator=(const TAVCuttingProjectInfo& other);
    virtual ~TAVCuttingProjectInfo();

    void SetYlkFileName(const char* name);
    void SetTargetMdlName(const char* name);
    void SetYCLFileName(const char* name);
    void SetProcessName(const char* name);
    [[nodiscard]] const std::string& GetYlkFileName() const { return m_ylkFileName; }
    [[nodiscard]] const std::string& GetTargetMdlName() const { return m_targetMdlName; }
    [[nodiscard]] const std::string& GetYCLFileName() const { return m_yclFileName; }
    [[nodiscard]] const std::string& GetProcessName() const { return m_processName; }

    [[nodiscard]] TAVCuttingMode GetCuttingMode() const { return m_cuttingMode; }
    /// CUT_RUREZIION as last read (0.001 reads as 0.003); 0 until a file is read.
    [[nodiscard]] double GetReadRureziion() const { return m_readRureziion; }

    /// Milling areas, in insertion order.
    void AddCuttingBox(const TPMBox3D& box);
    [[nodiscard]] int GetCuttingBoxCount() const { return static_cast<int>(m_cuttingBoxes.size()); }
    /// False for an index outside 0 .. count - 1.
    bool GetCuttingBox(int index, TPMBox3D& box) const;
    /// All boxes merged; throws std::out_of_range when there is none.
    void GetTotalCuttingBox(TPMBox3D& box) const;
    void ResetCuttingBox();

    /// Writes the link file. False for an empty file name, a file that cannot be written, or a
    /// section writer of the record that fails; an existing file is then left as it was.
    [[nodiscard]] bool WriteYLK();
    /// Reads the link file into the record. False for an empty name, a file that cannot be
    /// opened, a read error or a bad TOOL section. Throws std::out_of_range for an indexed item
    /// that names no milling area.
    [[nodiscard]] bool ReadYLK();
    /// Reads only CUTTING_MODE of the first CONDITION section; the mode stays when it is absent.
    [[nodiscard]] bool ReadCuttingMode();

    /// Deletes the first file matching `pattern` ('*' and '?' in its file-name part). False for
    /// an empty pattern or when nothing matches.
    static bool DeleteCLFile(const std::string& pattern);
    /// Appends to `path` the two-point line element start-end with CL code `code`. Code 550
    /// feeds at the main feed, 410 at the approach feed (half the main feed when that is not
    /// above 0), both with the path's spindle; a positive dwell (seconds) is kept.
    static void SetClPathLineElement(TPMCLPath& path, const TPMVec3D& start, const TPMVec3D& end, std::int32_t code,
                                     double dwell);
    /// Length of the vertical feed approach for a tool of diameter `toolDiaMm`: 0.5 d + 0.2, at
    /// least 3.0.
    static double GetVerticalApprochG01Length(double toolDiaMm);

    /// The process-wide plain record, made on first use (not thread-safe on the first call).
    static TAVCuttingProjectInfo& Instance();

    /// Record sections; see the cutting modes' records.
    [[nodiscard]] virtual bool ReadEachProcessYLK();
    [[nodiscard]] virtual bool ReadFeatureInfoSectionYLK();
    [[nodiscard]] virtual bool WriteEachProcessYLK();
    [[nodiscard]] virtual bool WriteAppSectionYLK();
    [[nodiscard]] virtual bool WriteFeatureInfo();

protected:
    void SetCuttingMode(TAVCuttingMode mode) { m_cuttingMode = mode; }

    /// Box i, for the readers and writers of indexed items; throws std::out_of_range.
    TPMBox3D& CuttingBoxAt(int index);
    const TPMBox3D& CuttingBoxAt(int index) const;
    /// Appends n boxes with every coordinate 0.
    void AppendZeroBoxes(int count);
    /// An area count read from the link file, checked before anything is sized by it: every
    /// area needs lines of its own, so a count beyond the file's size in bytes is a corrupt file
    /// (std::out_of_range, as for an indexed item that names no area). Negative counts read as 0.
    int CheckedAreaCount(double value) const;
    /// An indexed item `key` of area `index` where CAM_AREA_COUNT made `areas` areas: an index
    /// outside them is a damaged file, said as std::out_of_range ("CAM_Z_START names area 0, but
    /// CAM_AREA_COUNT makes 0 areas").
    static void CheckAreaIndex(const std::string& key, int index, int areas);

    // Writer helpers: they append to the output held while WriteYLK runs. Numbers go through
    // the C locale whatever the process locale is.
    void PutLine(const std::string& line);
    /// "   KEY<padded to 29>value".
    void PutItem(const char* key, const std::string& value);
    void PutItemDouble(const char* key, double value);                  ///< "%lf"
    void PutItemInt(const char* key, std::int32_t value);               ///< "%d"
    void PutIndexedDouble(const char* key, int index, double value);    ///< "%d   %lf"
    void PutIndexedInt(const char* key, int index, std::int32_t value); ///< "%d   %d"
    /// The YCLFILE_NAME, CUTTING_MODE and TAV_INDEX_ANGLE lines that open every CONDITION.
    void PutConditionHead();
    /// The CAM_TOOL_X, CAM_TOOL_Y and CAM_TOOL_Z lines of the from point.
    void PutFromPoint();
    /// The work areas (each cutting box widened in X and Y so that the tool can enter from
    /// outside), the area flags and the milling areas with their Z range from `startHeights` and
    /// `endHeights`, which must hold an entry for every box (std::out_of_range otherwise).
    void PutAreaItems(const std::vector<double>& startHeights, const std::vector<double>& endHeights);
    /// The CAM_CALC_ORIGIN, CUT_ADJUST and CUT_G92 lines that close every CONDITION, and its end.
    void PutConditionTail();

    // Reader helpers, for the record readers running inside ReadYLK.
    /// ReadNextItem of the current SECTION block: 0 item, 1 end, negative error.
    [[nodiscard]] int ReadSectionItem(std::vector<std::string>& tokens);
    /// The block loop: calls `item` for every item until the section ends; false on an error.
    template <typename F> [[nodiscard]] bool ReadSectionItems(F item)
    {
        std::vector<std::string> tokens;
        for (;;) {
            tokens.clear();
            const int status = ReadSectionItem(tokens);
            if (status == 1)
                return true;
            if (status < 0)
                return false;
            item(tokens);
        }
    }
    /// YCLFILE_NAME, TAV_INDEX_ANGLE and CUTTING_MODE as every CONDITION reader takes them;
    /// true when the key was one of these.
    [[nodiscard]] bool ReadCommonConditionItem(const std::string& key, const std::string& value);
    /// CAM_TOOL_X, CAM_TOOL_Y and CAM_TOOL_Z set the from point; true when the key was one.
    [[nodiscard]] bool ReadFromPointItem(const std::string& key, const std::string& value);
    /// atof and atoi in the C locale: a value that is not a number reads as 0.
    static double LinkAtof(const std::string& text);
    static std::int32_t LinkAtoi(const std::string& text);

private:
    void WriteHeader();
    void WriteAtrib();
    void WriteFeature();
    void WriteCutEntity();
    void WriteToolInfo();
    void WritePrecision();
    void WriteOptimize();
    void WritePrevPart();
    [[nodiscard]] bool WriteCuttingCondition();
    [[nodiscard]] bool ReadHeaderInfo();
    [[nodiscard]] bool ReadToolInfo();
    [[nodiscard]] bool ReadPrecision();
    [[nodiscard]] bool SetReadCuttingMode();
    /// Makes a fresh reader on the file and opens it; false when it cannot be opened.
    [[nodiscard]] bool OpenReader();
    void ReleaseReader();
    /// Drops any reader and opens a fresh one on the file; false without a file name or when
    /// it cannot be opened.
    [[nodiscard]] bool ReopenReader();
    /// Reads the next HEADER or SECTION line into `head` (cleared first). Returns
    /// ReadNextSection's status; at the end of the file (1) the reader is released.
    [[nodiscard]] int ReadSectionHead(std::vector<std::string>& head);
    /// Taper angle in degrees, from the taper's radii and length.
    double TaperAngleDeg() const;

    std::string m_ylkFileName;
    std::string m_targetMdlName;
    std::string m_yclFileName = "Normal.ycl";
    std::string m_processName;
    std::vector<TPMBox3D> m_cuttingBoxes;
    // The text being written; held only while WriteYLK runs.
    std::unique_ptr<std::string> m_pOutput;
    std::unique_ptr<InvLinkFile> m_pLinkFile;
    TAVCuttingMode m_cuttingMode = TAV_CUTTING_NONE;
    double m_readRureziion = 0.0;
};
