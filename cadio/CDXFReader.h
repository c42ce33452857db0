// The DXF reader of the import program: turns the faces of a text DXF file (3D faces, polygon and
// polyface meshes, and block references placing them) into one triangle model file.
//
// The file is mapped whole and walked twice with a cursor: the first pass counts the faces and
// bounds them (the count drives the progress), the second emits them into one polygon surface of
// a fresh milling document, whose triangles are then written out. Lines, arcs, text and every
// other entity are skipped.
#pragma once

#include "kernel/values/TStringHash.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDXF3Dface;
class CDXFBlock;
class CDXFElement;
class CDXFEntity;
class CDXFInsert;
class CDXFPolyline;
class KQWorkbay;
class PmList;
class PmPolygonSurface;
namespace platform {
class MappedFile;
}

class CDXFReader {
public:
    /// Results of `run`.
    static constexpr int kDone = 1;        // written, or nothing to write
    static constexpr int kBadFile = -1;    // a group code that is not an integer, or a failed scan
    static constexpr int kNotWritten = -2; // no valid triangle, or the model file not writable
    static constexpr int kNotOpened = -3;  // input missing or not mappable
    static constexpr int kNoFaces = -4;    // no face in the file: no model to write

    /// Bytes of memory that one placed face surely holds while the model is written: the kernel
    /// mesh's face record (corner numbers and normal, 40) and its number (4), one corner of its
    /// own (24) with its two search slots at half load (16), and the triangle model's triangle
    /// (72). Measured, a mesh whose faces share their corners holds some 185 bytes a face, one of
    /// separate triangles over 300.
    static constexpr std::size_t kLeastBytesPerFace = 40 + 4 + 24 + 16 + 72;

    /// Kinds `readEntity` makes objects of, as mask bits.
    static constexpr int kMaskBlock = 1;
    static constexpr int kMaskFace = 2;
    static constexpr int kMaskInsert = 4;
    static constexpr int kMaskPolyline = 8;
    static constexpr int kMaskVertex = 16;
    static constexpr int kMaskContent = kMaskFace | kMaskInsert | kMaskPolyline | kMaskVertex;

    /// Words longer than this are no keyword.
    static constexpr int kMaxKeywordBytes = 31;

    /// The content of blocks placed through more block references within each other than this
    /// is left out.
    static constexpr int kMaxNesting = 64;
    /// Block placements made inside other placements in one run: this many, and
    /// kNestedPlacementsPerReference more for each block reference the file holds. Blocks that
    /// each place the one before twice would otherwise double the faces with every level.
    static constexpr std::int64_t kNestedPlacements = 100000;
    static constexpr std::int64_t kNestedPlacementsPerReference = 100;

    /// A place in the text being read.
    struct Cursor {
        const char* data = nullptr;
        std::size_t size = 0;
        std::size_t pos = 0;
        [[nodiscard]] bool atEnd() const { return pos >= size; }
    };

    /// Results of `readGroup` and `readGroups` besides 0 (a group was read).
    static constexpr int kGroupError = -1; // the code line is not an integer
    static constexpr int kGroupEnd = 1;    // no whole group is left

    CDXFReader();
    ~CDXFReader();
    CDXFReader(const CDXFReader&) = delete;
    CDXFReader& operator=(const CDXFReader&) = delete;

    /// Converts the DXF file `input` into the triangle model file `output`; one of the results
    /// above. Nothing is written when the file holds no faces; every result but kDone comes
    /// with a console line that names the file and says why.
    [[nodiscard]] int run(const std::string& input, const std::string& output);
    /// The same on text already in memory, named `name` in the console lines.
    [[nodiscard]] int runText(std::string_view text, const char* output, std::string name = "the DXF text");

    /// Reads the sections of `text`: layers, blocks (with their counts and boxes) and the
    /// counting pass over the entities. kDone or kBadFile; a text that ends inside a section (cut
    /// short: what it held may be missing any part) is kBadFile, one whose sections all end but
    /// that lacks the EOF group is read with a warning.
    [[nodiscard]] int readSections(std::string_view text);
    /// Emits the counted faces into a new polygon surface and adds it on layer "dxf_body" of the
    /// document (which must be new). The surface, with one reference for the caller, or null when
    /// no face was counted. What the emission left out (blocks nested too deep or inserted into
    /// themselves, corners that are no finite numbers) is said once per kind on the console.
    [[nodiscard]] PmPolygonSurface* buildSurface(KQWorkbay& document);
    /// Writes the surface's triangles as one triangle surface of a model file: kDone, or
    /// kNotWritten when the surface has no triangle or the file cannot be written.
    [[nodiscard]] int writeModel(PmPolygonSurface& surface, const char* output) const;

    /// The characters up to the next CR, LF or CR LF, which the cursor moves past.
    static std::string_view readLine(Cursor& cursor);
    /// Reads one group: the code line (blanks around it allowed) and the value line (trimmed).
    /// 0, kGroupError or kGroupEnd.
    int readGroup(Cursor& cursor, int& code, std::string_view& value);
    /// Reads one group. For a code 0 whose word's kind is in `mask`, makes that object (one
    /// reference for the caller in `object`), reads its groups and leaves the cursor on the group
    /// that ended them. Returns the word's id for a code 0 (-1 for a word not in the table), 0 for
    /// any other code; `status` gets readGroup's result.
    int readEntity(Cursor& cursor, CDXFEntity*& object, int mask, int& status);
    /// Hands the groups up to the next code 0 to `element`; the cursor stays on that group.
    /// 0, kGroupError or kGroupEnd.
    int readGroups(Cursor& cursor, CDXFElement& element);

    /// The first block named exactly `name`, or null.
    [[nodiscard]] CDXFBlock* findBlock(std::string_view name) const;
    /// The keyword id of a word, -1 when it is not in the table.
    [[nodiscard]] int keywordId(std::string_view word) const;

    [[nodiscard]] std::int64_t countedFaces() const { return faceCount_; }
    [[nodiscard]] bool hasEntities() const { return hasEntities_; }
    [[nodiscard]] PmList* layers() const { return layers_; }
    [[nodiscard]] PmList* blocks() const { return blocks_; }

    /// The reader of this process's conversion, through which block references find their
    /// blocks; set by the program before a run (and by `run` itself when none is set).
    static CDXFReader* current();
    static void setCurrent(CDXFReader* reader);

private:
    struct Placement;
    /// Content that the emission left out for one reason: how many references or faces, and
    /// the first case in words.
    struct LeftOut {
        std::int64_t count = 0;
        std::string first;
        void add(std::int64_t n, const std::string& what)
        {
            if (count == 0)
                first = what;
            count += n;
        }
    };

    /// The conversion of `text`; a mapping holding it is closed once it is no longer read.
    int convert(std::string_view text, const char* output, platform::MappedFile* mapping);
    int tableScan(Cursor& cursor);
    int blockScan(Cursor& cursor);
    /// Says that the text ends inside `section`; kBadFile.
    int cutShort(const char* section) const;
    /// Whether the mapped file was cut shorter or written to since it was mapped: what was read
    /// is then not the file (past a new end the mapping reads as zeros).
    [[nodiscard]] bool textChanged() const;
    /// Says that the file changed while it was read; kBadFile.
    int changedWhileRead() const;
    /// Counts and bounds a block's content; the blocks it places are done first, however deep
    /// they lie, each once. Blocks that place each other in a loop each count the whole loop.
    void blockPass(CDXFBlock& block);
    int firstPass(Cursor& cursor);
    void emissionPass(std::size_t start, const Placement* placement, int depth, std::vector<const CDXFBlock*>& open);
    /// The triangles of a 3D face of the entities section, kept from the counting pass so that
    /// the emission does not read its text again; the face's groups end at `end`.
    struct KeptFace {
        std::size_t start = 0; // its group (0, "3DFACE")
        std::size_t end = 0;
        int triangles = 0; // the next ones in keptTriangles_
    };
    static constexpr int kKeptChunkTriangles = 1 << 13;
    void keepFace(const CDXF3Dface& face, std::size_t end);
    /// Takes the face's triangles from the store in order, adding them to the surface when
    /// `emit` is set.
    void takeKept(const KeptFace& kept, bool emit);
    void emit(CDXFEntity& entity, const Placement* placement);
    /// Adds one triangle to the surface, unless a coordinate is no finite number.
    void addTriangle(double* xyz);
    /// Says once per kind what the emission left out.
    void reportLeftOut() const;
    void reportProgress();
    /// Cursor rewound to the group just read (so the caller's loop sees it again).
    void unread(Cursor& cursor) const { cursor.pos = groupStart_; }

    TStringHash<int> keywords_;
    // The word looked up last and its id: entities of one kind come in long runs.
    mutable char lastWord_[kMaxKeywordBytes + 1] = {};
    mutable std::size_t lastWordSize_ = static_cast<std::size_t>(-1); // none yet
    mutable int lastWordId_ = 0;
    CDXF3Dface* spareFace_ = nullptr; // handed out again once no one else holds it
    std::string_view text_;
    platform::MappedFile* mapping_ = nullptr; // holding text_, when the text is a mapped file
    std::size_t released_ = 0;                // the mapping's pages before this are given back
    PmList* layers_ = nullptr;
    PmList* blocks_ = nullptr;
    PmPolygonSurface* surface_ = nullptr;
    bool hasFaceBox_ = false;
    double faceBox_[6] = {};
    bool hasEntities_ = false;
    std::size_t entitiesStart_ = 0;
    std::size_t groupStart_ = 0;
    std::int64_t faceCount_ = 0;
    int lastProgress_ = -1;
    std::vector<double> triangles_; // the triangles of the entity being emitted
    std::size_t faceStart_ = 0;     // the group (0, word) of the entity read last
    std::vector<KeptFace> keptFaces_;
    std::vector<std::unique_ptr<double[]>> keptTriangles_; // chunks of nine doubles a triangle
    int keptFill_ = 0;                                     // triangles in the last chunk
    std::size_t keptChunk_ = 0;                            // where the emission reads
    int keptRead_ = 0;
    std::size_t nextKept_ = 0;
    std::string name_ = "the DXF text";                            // the file, as the console lines name it
    std::unordered_map<std::string_view, CDXFBlock*> blockByName_; // the first block of each name
    const CDXFInsert* placing_ = nullptr;                          // the innermost reference being emitted, if any
    LeftOut tooDeep_;                                              // references
    LeftOut intoItself_;                                           // references
    LeftOut notFinite_;                 // references with a scale, rotation or point that is no number
    LeftOut farCorners_;                // triangles with a corner at no finite coordinate
    LeftOut overBudget_;                // references inside placed blocks beyond the placement budget
    LeftOut arrayCopies_;               // copies of array references past the first
    std::int64_t referencesInFile_ = 0; // block references read by the counting passes
    std::int64_t nestedPlacements_ = 0; // placements made inside others so far
    std::string firstNotFinite_;        // the first counted entity whose box is no finite number
};
