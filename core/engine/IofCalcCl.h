// The parameter block of one engine calculation, read from the YLK link file and its optional
// ".add" companion (which overrides it key by key), with the tool check and the derived values;
// and the CL file's header and closing sequences written from it.
#pragma once

#include "core/engine/IofClFile.h"
#include "core/engine/IofObject.h"

#include <string>
#include <vector>

class IofLinkFile;

class IofCalcCl : public IofObject {
public:
    enum ToolShape { kBall = 0, kFlat = 1, kRadius = 2 };

    IofCalcCl();
    ~IofCalcCl() override;
    IofCalcCl(const IofCalcCl&) = delete;
    IofCalcCl& operator=(const IofCalcCl&) = delete;

    /// Reads the link file of the attached reader, then "<its path>.add" when it exists.
    /// 0; -1 no reader, -2 the link file does not open, -3 a read error between sections, -4 to
    /// -10 a section reader failed (HEADER, CUTENTITY, PRECISION, TOOL, APPROAH, OPTIMIZE,
    /// COMMENT), -13 the final check failed.
    virtual int SetCalcParam();
    /// Writes the condition block to the detail log.
    virtual void WriteCondition();
    virtual int SetHeaderParam();
    virtual int SetCutEntityParam();
    virtual int SetPrecisionParam();
    virtual int SetToolParam();
    virtual int SetConditionParam();
    virtual int SetApproahParam();
    virtual int SetOptimaizeParam();
    virtual int SetCommentParam();
    /// A section no reader above takes: 100 (passed over); a negative result skips it.
    virtual int SetOtherSection(const std::vector<std::string>& tokens);
    virtual int CheckCalcParam();

    /// 0; -1 diameter below 0.1, -2 negative corner radius, -3 a corner radius too large.
    /// Sets the shape, and the radius to 0 (flat) or exactly D / 2 (ball).
    int CheckToolParam();

    /// The CL header from the block (statistics reset, path settings, tool and holder comments,
    /// start position, tool change, spindle and feed).
    void WriteClHeader(int cutMode, int infoKey, int clVersion, const char* comment);
    /// The closing records with the statistics comment lines. Returns 0: a record that the
    /// file does not take fails the file's Close, which the caller checks.
    int WriteClEnd();

    /// Takes ownership of the CL writer / the link-file reader (the previous one is deleted).
    void SetClFile(IofClFile* clFile);
    void SetLinkFile(IofLinkFile* linkFile);
    [[nodiscard]] IofClFile* GetClFile() const { return m_pCl; }

    // HEADER
    std::string m_date;
    std::string m_version;
    std::string m_unit = "mm";
    int m_totalFeature = 0;
    std::string m_profileName;
    std::string m_model;
    // CUTENTITY
    int m_cutMode = 0;
    double m_cutOrigin[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // PRECISION
    double m_polTexture = 0.01;
    // TOOL
    std::string m_toolName = "TOOL_NAME";
    double m_toolDiam = 0;
    double m_toolRadi = 0;
    int m_toolShape = kBall;
    int m_edgeNum = 0;
    int m_rotationRate = 0;
    double m_feedRate = 0;
    double m_upcutFeedRate = 0;
    int m_toolNumber = 0;
    int m_diamCorrect = 0;
    int m_lengCorrect = 0;
    int m_cooling = 0;
    // CONDITION
    IofPoint3d m_toolOrigin{0, 0, 100};
    double m_clearanceZ = 100;
    double m_zStart = 0;
    double m_zEnd = 0;
    double m_stock = -999;
    double m_stock2 = -999;
    double m_slantGapMin = 0;
    double m_slantRadi = 0;
    double m_slantAng = 0;
    double m_slantLeng = 0;
    double m_slantRate = 0;
    // APPROAH
    int m_appZFlag = 0;
    double m_appZLeng1 = 0;
    double m_appZRate1 = 0;
    int m_appZFlag2 = 0;
    double m_appZLeng2 = 0;
    double m_appZRate2 = 0;
    int m_appXyFlag = 0;
    int m_appXyMethod = 0;
    double m_appXyLeng = 0;
    double m_appXyRadi = 0;
    double m_appXyRate = 0;
    int m_escZFlag = 0;
    double m_escZLeng = 0;
    double m_escZRate = 0;
    int m_conMoveFlag = 0;
    int m_conMoveMethod = 0;
    double m_conLengEscape = 0;
    double m_conMaxLeng = 10000;
    double m_conXyRate = 0;
    double m_conZRate = 0;
    // OPTIMIZE
    double m_edgeWidth = 0;
    double m_edgeLeng = 0;
    double m_shankDiam = 0;
    double m_shankLeng = 0;
    double m_toolLength = 0;
    double m_actLength = 0;
    int m_taperOrigin = 0;
    double m_taperOrgHeight = 0;
    double m_taperAng = 0;
    double m_taperDiam = 0;
    double m_holdTopDiam = 0;
    double m_holdBotDiam = 0;
    double m_holdHeight = 0;
    double m_holdOrgHeight = 0;
    double m_holdUsefulLeng = 0;
    IofClFile::Chuck m_chucks[4];
    double m_insideDiam = 0;
    // COMMENT
    std::string m_materialSymbol;
    double m_toolLife = 0;

    /// Path of the target shape, set by the process layer.
    std::string m_targetShape;

protected:
    /// Reads the items of the current section into `apply` (key, value) until its end.
    /// 0, or -1 with "### IofCalcCl::<caller> : LinkFile read error" logged.
    template <class Apply> [[nodiscard]] int ReadItems(const char* startWord, const char* caller, Apply apply);

    IofClFile* m_pCl = nullptr;
    IofLinkFile* m_pLink = nullptr;
};
