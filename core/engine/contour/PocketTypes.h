// Records of the pocket path of one cut zone: the engine's zone parameters, the copy every stage
// of the path reads, the chord-end records of the scan lines, how the path starts, and the
// growing move buffer the stages append to.
#pragma once

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourTypes.h"

#include <vector>

namespace contour {

/// What the engine passes for one zone. The comment after each field is its label in the
/// engine's dump of this record.
struct ZonePathParams {
    int direction = 0;                     ///< "Direction": 1 passes along Y, anything else along X
    double toolDiameter = 0.0;             ///< "Tool radius" (it holds the diameter)
    double toolRadius = 0.0;               ///< "tip radius"
    double stock = 0.0;                    ///< "Stock"
    double levelZ = 0.0;                   ///< not dumped: height of the zone
    double pitch = 0.0;                    ///< "StrpOver"
    double pitchRemainderPct = 30.0;       ///< "StrpOver Mod": remainder threshold, % of the diameter
    double zPitch = 0.0;                   ///< "StrpDown"
    double slantAngleRad = 0.0;            ///< "SlantAngle"
    double minimumLength = 0.0;            ///< "MinimumLength": ramp length limit
    double horAppLength = 0.0;             ///< "HorAppLength"
    double horEscLength = 0.0;             ///< "HorEscLength"
    Pnt basePoint;                         ///< "BasePoint"
    double openContourLength = 0.0;        ///< "OpenContourLength"
    double contourAppLength = 0.0;         ///< "ContourAppLength"
    double contourEscLength = 0.0;         ///< "ContourEscLength"
    double transferJudgementLength = 0.0;  ///< "TransferJudgementLength"
    double approachClearance = 0.0;        ///< "ApproachClearance"
    double minimumApproachClearance = 0.0; ///< "MinimumApproachClearance"
    int shortcutFlag = 0;                  ///< "Shoutcut Flag"
    double shortcutLength = 0.0;           ///< "Shoutcut Length"
    int shortcutCapacity = 0;              ///< not dumped: extra elements of a shortcut link
};

/// The copy every stage reads (all lengths in mm, angles in radians).
struct PocketParams {
    double toolDiameter = 0.0;
    double toolRadius = 0.0;
    double stock = 0.0;
    double pitch = 0.0;
    double levelZ = 0.0;
    double zPitch = 0.0;
    double slantAngleRad = 0.0;
    double minimumLength = 0.0;
    double horAppLength = 0.0;
    Pnt basePoint;
    double openContourLength = 0.0;
    double pitchRemainderPct = 0.0;
    double horEscLength = 0.0;
    double contourAppLength = 0.0;
    double contourEscLength = 0.0;
    double transferJudgementLength = 0.0;
    double approachClearance = 0.0;
    double minimumApproachClearance = 0.0;
    double shortcutLength = 0.0; ///< 0 when the shortcut is off
    double shortcutCapacity = 0.0;
};

/// Move tags of the pocket path (the role of a move; see PathPointCode for the point codes).
enum MoveTag : int {
    kTagCut = 0,
    kTagLink = 101,
    kTagReposition = 210,
    kTagRamp = 600,
    kTagLift = 700,
    kTagLiftAfterEscape = 703,
    kTagFarLink = 704,
    kTagConnect = 2100,
    kTagOpenApproach = 2150,
    kTagEscape = 2160,
    kTagBeforeConnect = 4000,
    kTagBeforeConnectEscaped = 4001,
    kTagContourCut = 4101,
    kTagContourEntry = 4110,
    kTagContourPrePoint = 4120,
    kTagOpenRunArrive = 4130,
    kTagOpenRunLeave = 4131,
    kTagBeforeEntry = 4140,
    kTagContourLift = 4700,
    kTagEscapeBeforeEntry = 4703,
};

/// Move codes: 1 line, 10 line with a height above the zone.
constexpr int kMoveLine = 1;
constexpr int kMoveRamp = 10;

/// Moves and their coordinates (2 per line, 3 per ramp point, 4 per arc, 6 per code 11 and up).
/// Both grow as the stages append, so no zone can run past its storage.
struct PathBuffer {
    std::vector<MoveRecord> moves;
    std::vector<double> coords;

    int count() const { return static_cast<int>(moves.size()); }
    void addLine(int tag, Pnt p)
    {
        moves.push_back({kMoveLine, tag});
        coords.insert(coords.end(), {p.x, p.y});
    }
    void addRamp(Pnt p, double height)
    {
        moves.push_back({kMoveRamp, kTagRamp});
        coords.insert(coords.end(), {p.x, p.y, height});
    }
    /// Tag of the last move, -1 when there is none.
    int lastTag() const { return moves.empty() ? -1 : moves.back().tag; }
    void setLastTag(int tag)
    {
        if (!moves.empty())
            moves.back().tag = tag;
    }
    /// End point of the move `back` places before the last one (0: the last); false when there
    /// is no such move.
    bool endPnt(int back, Pnt& out) const;
    /// Cuts the buffer back to `n` moves.
    void truncate(int n);
};

/// Number of coordinates a move of this code carries.
inline int MoveWidth(int code)
{
    if (code == 0 || code == 1)
        return 2;
    if (code == 10)
        return 3;
    if (code >= 11)
        return 6;
    return 4;
}

/// The contours of a zone in the flat convention: per contour an element count (a negative
/// count marks a contour that is done; its elements still count as obstacles), the kinds and
/// the elements of all contours in order.
struct ContSet {
    int n = 0;
    int* counts = nullptr;
    int* kinds = nullptr;
    ContElem* elems = nullptr;

    /// Index of contour c's first element.
    int start(int c) const;
    int size(int c) const { return counts[c] < 0 ? -counts[c] : counts[c]; }
    int total() const { return start(n); }
    /// Contour holding global element e, -1 when none.
    int contourOf(int e) const;
};

/// One end of a scan-line chord.
struct ChordEnd {
    int coord = 0;   ///< index of its x in the chord coordinates (y follows)
    int contour = 0; ///< contour it lies on (the end flag while the chords are built)
    int elem = 0;    ///< global element index
    int partner = 0; ///< record of the chord's other end
    int cut = 0;     ///< 0 uncut, -1 used
};

/// How the zigzag starts: kind 0 inside a chord, 1 on the boundary, 2 at a start chord's
/// midpoint (see ScanChords.h and RampEntry.h for the three values of each kind).
struct PathStart {
    int kind = 0;
    int v[3] = {0, 0, 0};
};

/// Chord ends and their coordinates, with the per-contour ranges of records.
struct ChordSet {
    std::vector<ChordEnd> ends;
    std::vector<double> coords;
    std::vector<int> ranges; ///< first and last record per contour

    int count() const { return static_cast<int>(ends.size()); }
    Pnt pnt(int r) const { return {coords[ends[r].coord], coords[ends[r].coord + 1]}; }
};

} // namespace contour
