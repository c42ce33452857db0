#include "cadio/CDXFReader.h"

#include "cadio/CDXFElement.h"
#include "cadio/CDXFPolyline.h"
#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpTriangle.h"
#include "math/TPMTriangle.h"
#include "platform/MappedFile.h"
#include "platform/PhysicalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace {

constexpr int kKeywordBuckets = 101;
constexpr std::int64_t kProgressHigh = 100000; // faces that fill the progress window
constexpr double kRotationEpsilonRad = 1e-8;
// Entities between two looks at the stop flag.
constexpr unsigned kStopPollMask = 0xFFF;
// The surface is made for the counted faces, but a count is only a claim of the file: no more
// room is taken up front than the text could hold (a face takes well over 16 bytes of text);
// block references that place more make it grow.
constexpr std::size_t kTextBytesPerFace = 16;
constexpr std::int64_t kMinCapacity = 512;
// The counting pass gives back the pages of a mapped file it has read in steps of this size:
// the faces are kept, so the text of the entities is seldom read again.
constexpr std::size_t kReleaseStepBytes = std::size_t{16} << 20;

constexpr const char* kKeywords[] = {
    "SECTION",
    "HEADER",
    "CLASSES",
    "TABLES",
    "BLOCKS",
    "ENTITIES",
    "OBJECTS",
    "ENDSEC",
    "TABLE",
    "APPID",
    "BLOCK_RECORD",
    "DIMSTYLE",
    "LTYPE",
    "LAYER",
    "STYLE",
    "UCS",
    "VIEW",
    "VPORT",
    "ENDTAB",
    "BLOCK",
    "ENDBLK",
    "3DFACE",
    "3DSOLID",
    "ACAD_PROXY_ENTITY",
    "ARC",
    "ATTDEF",
    "ATTRIB",
    "BODY",
    "CIRCLE",
    "DIMENSION",
    "ELLIPSE",
    "HATCH",
    "IMAGE",
    "INSERT",
    "LEADER",
    "LINE",
    "LWPOLYLINE",
    "MLINE",
    "MTEXT",
    "OLEFRAME",
    "OLE2FRAME",
    "POINT",
    "POLYLINE",
    "RAY",
    "REGION",
    "SOLID",
    "SPLINE",
    "TEXT",
    "TOLERANCE",
    "TRACE",
    "VERTEX",
    "VIEWPORT",
    "XLINE",
    "SEQEND",
    "ACAD_REACTORS",
    "ACAD_XDICTIONARY",
    "GROUP",
    "MLINESTYLE",
    "ACAD_PROXYOBJECT",
    "DICTIONARY",
    "XRECORD",
    "EOF",
    "3DLINE",
};

CDXFReader* currentReader = nullptr;

inline std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

/// A group code as "%d" reads it: a sign and at least one digit at the start; false otherwise
/// or when it does not fit an int.
bool parseCode(std::string_view s, int& code)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t digits = i;
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    if (i == digits)
        return false;
    code = static_cast<int>(negative ? -value : value);
    return true;
}

int maskOf(int id)
{
    switch (id) {
    case dxfword::kBlock:
        return CDXFReader::kMaskBlock;
    case dxfword::k3DFace:
        return CDXFReader::kMaskFace;
    case dxfword::kInsert:
        return CDXFReader::kMaskInsert;
    case dxfword::kPolyline:
        return CDXFReader::kMaskPolyline;
    case dxfword::kVertex:
        return CDXFReader::kMaskVertex;
    default:
        return 0;
    }
}

CDXFEntity* makeEntity(int id)
{
    switch (id) {
    case dxfword::kBlock:
        return new CDXFBlock;
    case dxfword::k3DFace:
        return new CDXF3Dface;
    case dxfword::kInsert:
        return new CDXFInsert;
    case dxfword::kPolyline:
        return new CDXFPolyline;
    case dxfword::kVertex:
        return new CDXFVertex;
    default:
        return nullptr;
    }
}

bool finiteBox(const double* box)
{
    return std::all_of(box, box + 6, [](double v) { return std::isfinite(v); });
}

/// The words that end the content of a block or a section.
bool endsContent(int id)
{
    return id == dxfword::kEndBlk || id == dxfword::kEndSec || id == dxfword::kEof;
}

// The faces a model can hold: its file counts triangles in an int32, and each face holds at
// least its share of the kernel's mesh and the model's triangle until the model is written.
std::int64_t mostFacesHeld()
{
    static_assert(CDXFReader::kLeastBytesPerFace >=
                      sizeof(SpTriangle) + sizeof(int) + sizeof(SpCoord3) + sizeof(TPMTriangle),
                  "a face holds at least its mesh record, its number, a corner and its triangle");
    std::int64_t most = std::numeric_limits<std::int32_t>::max() - 1;
    if (const std::uint64_t memory = platform::physicalMemoryBytes(); memory > 0)
        most = std::min<std::int64_t>(most, static_cast<std::int64_t>(memory / CDXFReader::kLeastBytesPerFace));
    return most;
}

std::int64_t saturatedSum(std::int64_t a, std::int64_t b)
{
    return std::min<std::int64_t>(a + b, std::numeric_limits<std::int32_t>::max());
}

bool allFinite(const double* values, int n)
{
    return std::all_of(values, values + n, [](double v) { return std::isfinite(v); });
}

std::string pointText(const double* p)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", p[0], p[1], p[2]);
    return text;
}

/// The value of a block reference that is no finite number, in words.
std::string insertText(const CDXFInsert& insert)
{
    std::string what = "the reference to block \"" + insert.blockName() + "\" with ";
    if (!allFinite(insert.scale(), 3))
        return what + "scale " + pointText(insert.scale());
    if (!std::isfinite(insert.rotationDeg())) {
        char text[48];
        std::snprintf(text, sizeof text, "rotation %g", insert.rotationDeg());
        return what + text;
    }
    if (!allFinite(insert.insertionPoint(), 3))
        return what + "insertion point " + pointText(insert.insertionPoint());
    return what + "scale " + pointText(insert.scale()) + " at " + pointText(insert.insertionPoint());
}

/// The id of an object, releasing the caller's reference on scope exit.
struct Held {
    CDXFEntity* object = nullptr;
    ~Held()
    {
        if (object)
            object->unref();
    }
};

} // namespace

/// An affine map x' = A x + t that places a block's content.
struct CDXFReader::Placement {
    double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {};

    /// The insert's own map: minus the block's base point, scaled, turned about Z
    /// counter-clockwise, plus the insertion point.
    static Placement of(CDXFInsert& insert, const CDXFBlock& block)
    {
        Placement p;
        double c = 1.0, s = 0.0;
        const double turn = std::fmod(insert.rotationDeg() * std::numbers::pi / 180.0, 2.0 * std::numbers::pi);
        if (std::isfinite(turn) && std::fabs(turn) >= kRotationEpsilonRad) {
            c = std::cos(turn);
            s = std::sin(turn);
        }
        const double* k = insert.scale();
        const double rows[3][3] = {{c * k[0], -s * k[1], 0.0}, {s * k[0], c * k[1], 0.0}, {0.0, 0.0, k[2]}};
        const double* base = block.basePoint();
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                p.a[i][j] = rows[i][j];
            p.t[i] = insert.insertionPoint()[i] - (rows[i][0] * base[0] + rows[i][1] * base[1] + rows[i][2] * base[2]);
        }
        return p;
    }

    /// This map after `inner` (inner applied first), or `inner` alone under no outer map.
    static Placement compose(const Placement& inner, const Placement* outer)
    {
        if (!outer)
            return inner;
        Placement p;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                p.a[i][j] =
                    outer->a[i][0] * inner.a[0][j] + outer->a[i][1] * inner.a[1][j] + outer->a[i][2] * inner.a[2][j];
            p.t[i] =
                outer->a[i][0] * inner.t[0] + outer->a[i][1] * inner.t[1] + outer->a[i][2] * inner.t[2] + outer->t[i];
        }
        return p;
    }

    [[nodiscard]] bool finite() const { return allFinite(&a[0][0], 9) && allFinite(t, 3); }

    void apply(double* x) const
    {
        const double v[3] = {x[0], x[1], x[2]};
        for (int i = 0; i < 3; ++i)
            x[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2] + t[i];
    }
};

CDXFReader::CDXFReader() : keywords_(kKeywordBuckets, nullptr)
{
    int id = 1;
    for (const char* word : kKeywords)
        keywords_.set(word, id++);
}

CDXFReader::~CDXFReader()
{
    if (layers_)
        layers_->unref();
    if (blocks_)
        blocks_->unref();
    if (surface_)
        surface_->unref();
    if (spareFace_)
        spareFace_->unref();
    if (currentReader == this)
        currentReader = nullptr;
}

CDXFReader* CDXFReader::current()
{
    return currentReader;
}

void CDXFReader::setCurrent(CDXFReader* reader)
{
    currentReader = reader;
}

int CDXFReader::keywordId(std::string_view word) const
{
    if (word.size() > kMaxKeywordBytes)
        return dxfword::kUnknown;
    if (word.size() == lastWordSize_ && std::memcmp(word.data(), lastWord_, word.size()) == 0)
        return lastWordId_;
    std::memcpy(lastWord_, word.data(), word.size());
    lastWord_[word.size()] = '\0';
    lastWordSize_ = word.size();
    lastWordId_ = keywords_.get(lastWord_);
    return lastWordId_;
}

CDXFBlock* CDXFReader::findBlock(std::string_view name) const
{
    // Looked up by every block reference read: a list walk would make a file of many blocks
    // take time growing with the square of their number.
    const auto found = blockByName_.find(name);
    return found == blockByName_.end() ? nullptr : found->second;
}

namespace {

/// The first CR or LF in [p, end), or end. Lines are short: eight bytes are tested at a time.
inline const char* lineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        const std::uint64_t lf = word ^ (kOnes * '\n');
        const std::uint64_t cr = word ^ (kOnes * '\r');
        // A zero byte of lf or cr is a line end; the lowest flagged byte is always a true one.
        const std::uint64_t hits = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
        if (hits != 0)
            return p + (__builtin_ctzll(hits) >> 3);
        p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

/// Past the line end at p (CR LF counts as one; so do a lone CR and a lone LF).
inline const char* pastLineEnd(const char* p, const char* end)
{
    if (p < end && *p++ == '\r' && p < end && *p == '\n')
        ++p;
    return p;
}

} // namespace

std::string_view CDXFReader::readLine(Cursor& cursor)
{
    const char* begin = cursor.data + std::min(cursor.pos, cursor.size);
    const char* end = cursor.data + cursor.size;
    const char* stop = lineEnd(begin, end);
    cursor.pos = static_cast<std::size_t>(pastLineEnd(stop, end) - cursor.data);
    return {begin, static_cast<std::size_t>(stop - begin)};
}

int CDXFReader::readGroup(Cursor& cursor, int& code, std::string_view& value)
{
    groupStart_ = cursor.pos;
    if (cursor.atEnd())
        return kGroupEnd;
    const char* end = cursor.data + cursor.size;
    const char* codeBegin = cursor.data + cursor.pos;
    const char* codeEnd = lineEnd(codeBegin, end);
    const char* valueBegin = pastLineEnd(codeEnd, end);
    if (valueBegin == end) {
        cursor.pos = cursor.size;
        return kGroupEnd; // a code without its value: the file was cut
    }
    const std::string_view codeLine = trimmed({codeBegin, static_cast<std::size_t>(codeEnd - codeBegin)});
    if (!parseCode(codeLine, code)) {
        if (textChanged())
            return kGroupError; // zeros past a new end: the run says the file changed
        // Count the lines only now: the message names the one at fault.
        const auto line = 1 + std::count(text_.data(), text_.data() + std::min(groupStart_, text_.size()), '\n');
        std::fprintf(stderr, "DXF: %s: line %ld: group code expected, found \"%.*s\"\n", name_.c_str(),
                     static_cast<long>(line), static_cast<int>(std::min<std::size_t>(codeLine.size(), 40)),
                     codeLine.data());
        return kGroupError;
    }
    const char* valueEnd = lineEnd(valueBegin, end);
    value = trimmed({valueBegin, static_cast<std::size_t>(valueEnd - valueBegin)});
    cursor.pos = static_cast<std::size_t>(pastLineEnd(valueEnd, end) - cursor.data);
    return 0;
}

int CDXFReader::readGroups(Cursor& cursor, CDXFElement& element)
{
    for (;;) {
        int code = 0;
        std::string_view value;
        const int status = readGroup(cursor, code, value);
        if (status == kGroupError)
            return kGroupError;
        if (status == kGroupEnd)
            return 0;
        if (code == 0) {
            unread(cursor);
            return 0;
        }
        element.setGroup(code, value);
    }
}

int CDXFReader::readEntity(Cursor& cursor, CDXFEntity*& object, int mask, int& status)
{
    object = nullptr;
    int code = 0;
    std::string_view value;
    status = readGroup(cursor, code, value);
    if (status != 0 || code != 0)
        return 0;
    const int id = keywordId(value);
    if ((maskOf(id) & mask) == 0)
        return id;
    const std::size_t start = groupStart_;
    faceStart_ = start;
    CDXFEntity* made = nullptr;
    if (id == dxfword::k3DFace && spareFace_ && spareFace_->refCount() == 1) {
        spareFace_->clear();
        made = spareFace_;
    } else {
        made = makeEntity(id);
        if (id == dxfword::k3DFace && !spareFace_)
            spareFace_ = static_cast<CDXF3Dface*>(made->ref());
    }
    made->ref();
    if (id == dxfword::kBlock)
        static_cast<CDXFBlock*>(made)->setStartPosition(start);
    status = readGroups(cursor, *made);
    if (status != 0) {
        made->unref();
        return id;
    }
    object = made;
    return id;
}

int CDXFReader::tableScan(Cursor& cursor)
{
    enum class State { Outside, Table, LayerTable } state = State::Outside;
    for (;;) {
        int code = 0;
        std::string_view value;
        const int status = readGroup(cursor, code, value);
        if (status == kGroupError)
            return kBadFile;
        if (status == kGroupEnd)
            return cutShort("TABLES");
        const int id = code == 0 ? keywordId(value) : dxfword::kUnknown;
        // A table left open still ends with its section.
        if (id == dxfword::kEndSec)
            return 0;
        if (id == dxfword::kEof) {
            unread(cursor);
            return 0;
        }
        switch (state) {
        case State::Outside:
            if (id == dxfword::kTable)
                state = State::Table;
            break;
        case State::Table:
            if (code != 2)
                state = State::Outside;
            else if (keywordId(value) == dxfword::kLayer)
                state = State::LayerTable;
            break;
        case State::LayerTable:
            if (id == dxfword::kLayer) {
                auto* layer = new CDXFLayer;
                layer->ref();
                const int read = readGroups(cursor, *layer);
                if (read == 0) {
                    if (!layers_) {
                        layers_ = new PmList;
                        layers_->ref();
                    }
                    layers_->appendLast(layer);
                }
                layer->unref();
                if (read == kGroupError)
                    return kBadFile;
            } else if (id == dxfword::kEndTab) {
                state = State::Outside;
            }
            break;
        }
    }
}

int CDXFReader::blockScan(Cursor& cursor)
{
    for (;;) {
        Held held;
        int status = 0;
        const int id = readEntity(cursor, held.object, kMaskBlock, status);
        if (status == kGroupError)
            return kBadFile;
        if (status == kGroupEnd)
            return cutShort("BLOCKS");
        if (held.object) {
            if (!blocks_) {
                blocks_ = new PmList;
                blocks_->ref();
            }
            blocks_->appendLast(held.object);
            auto* block = static_cast<CDXFBlock*>(held.object);
            blockByName_.emplace(block->name(), block); // a later block of the same name is not found
        } else if (id == dxfword::kEndSec) {
            break;
        } else if (id == dxfword::kEof) {
            unread(cursor);
            break;
        }
    }
    for (CDXFBlock* block : pmListItems<CDXFBlock>(blocks_))
        blockPass(*block);
    return 0;
}

void CDXFReader::blockPass(CDXFBlock& root)
{
    if (root.pass() != CDXFBlock::Pass::NotDone)
        return;
    // The blocks being counted, innermost last, each with where its content is read on, the
    // block it waits for, and the outermost open block it places again (a loop back to itself).
    // Kept here rather than on the call stack: blocks may lie thousands deep.
    struct Open {
        CDXFBlock* block;
        std::size_t pos;
        CDXFBlock* waiting;
        std::size_t loopsTo; // its own place in `open` when it places no open block
    };
    const auto add = [](CDXFBlock& into, CDXFEntity& what) {
        into.addFaceCount(what.faceCount());
        double box[6];
        if (what.getBox(box) && finiteBox(box))
            into.mergeBox(box);
    };
    std::vector<Open> open;
    std::unordered_map<const CDXFBlock*, std::size_t> placeInOpen;
    // Blocks done whose loop back goes to a block still open: they count only what lies below
    // the loop until the outermost block of the loop is done.
    std::vector<CDXFBlock*> inLoop;
    const auto push = [&](CDXFBlock& block) {
        block.setPass(CDXFBlock::Pass::Running);
        placeInOpen[&block] = open.size();
        open.push_back({&block, block.startPosition(), nullptr, open.size()});
        inLoop.push_back(&block);
    };
    push(root);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.waiting) {
            add(*top.block, *top.waiting); // the inner box merged as it is, unplaced
            top.waiting = nullptr;
        }
        Cursor cursor{text_.data(), text_.size(), top.pos};
        CDXFBlock* next = nullptr;
        for (;;) {
            Held held;
            int status = 0;
            const int id = readEntity(cursor, held.object, kMaskContent, status);
            if (status != 0 || (!held.object && endsContent(id)))
                break;
            CDXFEntity* object = held.object;
            if (!object)
                continue;
            if (object->kind() != dxfword::kInsert) {
                add(*top.block, *object);
                continue;
            }
            ++referencesInFile_;
            CDXFBlock* inner = static_cast<CDXFInsert*>(object)->block();
            if (!inner)
                continue;
            if (inner->pass() == CDXFBlock::Pass::Running) {
                // A block that places itself, directly or through others: the emission leaves
                // that reference out and says so.
                top.loopsTo = std::min(top.loopsTo, placeInOpen[inner]);
                continue;
            }
            if (inner->pass() == CDXFBlock::Pass::Done) {
                add(*top.block, *inner);
                continue;
            }
            next = inner;
            break;
        }
        if (next) {
            top.pos = cursor.pos;
            top.waiting = next;
            push(*next); // `top` is gone from here on
            continue;
        }
        CDXFBlock& done = *top.block;
        const std::size_t place = open.size() - 1;
        const std::size_t loopsTo = top.loopsTo;
        done.setPass(CDXFBlock::Pass::Done);
        open.pop_back();
        if (loopsTo < place) {
            open.back().loopsTo = std::min(open.back().loopsTo, loopsTo);
            continue;
        }
        // The outermost block of a loop holds all of it: every block of the loop can place the
        // others, so each counts and bounds as much.
        for (CDXFBlock* member = inLoop.back(); member != &done; member = inLoop.back()) {
            if (member->faceCount() < done.faceCount())
                member->addFaceCount(done.faceCount() - member->faceCount());
            double box[6];
            if (done.getBox(box) && finiteBox(box))
                member->mergeBox(box);
            inLoop.pop_back();
        }
        inLoop.pop_back();
    }
}

void CDXFReader::reportProgress()
{
    if (faceCount_ % 10 != 0)
        return;
    // The window maps 0..100000 faces; a file with more stays at its top.
    const std::int64_t value = std::min(faceCount_, kProgressHigh);
    const int low = TAVCAMCommon::GetProgressMin(), high = TAVCAMCommon::GetProgressMax();
    const int shown = low + static_cast<int>(static_cast<double>(high - low) / kProgressHigh * value);
    if (shown == lastProgress_)
        return; // the caller would read the same value again
    lastProgress_ = shown;
    TAVCAMCommon::WriteProgressRatio(0.0, static_cast<double>(kProgressHigh), static_cast<double>(value));
}

int CDXFReader::firstPass(Cursor& cursor)
{
    for (unsigned n = 0;; ++n) {
        if ((n & kStopPollMask) == 0 && PmInterrupt::IsStop())
            return kBadFile;
        if (mapping_ && cursor.pos - released_ >= kReleaseStepBytes && cursor.pos > released_) {
            mapping_->release(released_, cursor.pos);
            released_ = cursor.pos;
        }
        Held held;
        int status = 0;
        const int id = readEntity(cursor, held.object, kMaskContent, status);
        if (status == kGroupError)
            return kBadFile;
        if (status == kGroupEnd)
            return cutShort("ENTITIES");
        if (CDXFEntity* object = held.object) {
            faceCount_ = saturatedSum(faceCount_, object->faceCount());
            double box[6];
            if (object->getBox(box)) {
                if (finiteBox(box))
                    dxfbox::merge(faceBox_, hasFaceBox_, box);
                else if (firstNotFinite_.empty())
                    firstNotFinite_ =
                        object->kind() == dxfword::kInsert
                            ? insertText(*static_cast<CDXFInsert*>(object))
                            : std::string("an entity reaching ") + pointText(allFinite(box, 3) ? box + 3 : box);
            }
            if (object->kind() == dxfword::k3DFace)
                keepFace(*static_cast<CDXF3Dface*>(object), groupStart_);
            else if (object->kind() == dxfword::kInsert)
                ++referencesInFile_;
        } else if (id == dxfword::kEndSec) {
            return 0;
        } else if (id == dxfword::kEof) {
            unread(cursor);
            return 0;
        }
        reportProgress();
    }
}

int CDXFReader::cutShort(const char* section) const
{
    if (textChanged())
        return kBadFile; // the run says the file changed
    std::fprintf(stderr,
                 "DXF: %s ends inside its %s section, before the section's ENDSEC: the file is cut short; "
                 "nothing was written\n",
                 name_.c_str(), section);
    return kBadFile;
}

int CDXFReader::readSections(std::string_view text)
{
    if (!currentReader)
        currentReader = this;
    text_ = text;
    Cursor cursor{text.data(), text.size(), 0};
    // Some editors put a UTF-8 byte order mark before the first group.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        cursor.pos = 3;
    bool named = false;  // after (0, "SECTION"), waiting for the section's name
    std::string skipped; // the section being skipped, until its ENDSEC
    for (;;) {
        int code = 0;
        std::string_view value;
        const int status = readGroup(cursor, code, value);
        if (status == kGroupError)
            return kBadFile;
        if (status == kGroupEnd) {
            if (!skipped.empty())
                return cutShort(skipped.c_str());
            if (text.empty())
                std::fprintf(stderr, "DXF: %s is empty\n", name_.c_str());
            else if (textChanged())
                return kBadFile;
            else
                std::fprintf(stderr,
                             "DXF: %s ends without an EOF group after its last section; what was read is used\n",
                             name_.c_str());
            return kDone;
        }
        if (code == 0) {
            const int id = keywordId(value);
            if (id == dxfword::kEof)
                return kDone;
            if (id == dxfword::kSection)
                named = true;
            else if (id == dxfword::kEndSec)
                skipped.clear();
            continue;
        }
        if (!named || code != 2)
            continue;
        named = false;
        int result = 0;
        switch (keywordId(value)) {
        case dxfword::kTables:
            result = tableScan(cursor);
            break;
        case dxfword::kBlocks:
            result = blockScan(cursor);
            break;
        case dxfword::kEntities:
            hasEntities_ = true;
            entitiesStart_ = cursor.pos;
            result = firstPass(cursor);
            break;
        default:
            skipped.assign(value.substr(0, kMaxKeywordBytes));
            if (skipped.empty())
                skipped = "unnamed";
            break;
        }
        if (result == kBadFile)
            return kBadFile;
        if (const std::int64_t most = mostFacesHeld(); faceCount_ > most) {
            // Only block references placed within each other reach this far: refused before any
            // of it is placed.
            std::fprintf(stderr, "DXF: %s places %lld faces, more faces than the %lld a model can hold\n",
                         name_.c_str(), static_cast<long long>(faceCount_), static_cast<long long>(most));
            return kBadFile;
        }
    }
}

PmPolygonSurface* CDXFReader::buildSurface(KQWorkbay& document)
{
    KQLayerInfo* layerTable = document.GetLayerInfo();
    const int layer = layerTable ? layerTable->NewLayer("dxf_body") : -1;
    if (layerTable)
        layerTable->SetCurrentLayerIndex(layer);
    if (faceCount_ <= 0 || !hasFaceBox_)
        return nullptr;

    const auto textRoom = static_cast<std::int64_t>(text_.size() / kTextBytesPerFace);
    const auto capacity = static_cast<int>(std::min(faceCount_, std::max(kMinCapacity, textRoom)));
    if (surface_)
        surface_->unref();
    surface_ = new PmPolygonSurface(capacity, faceBox_);
    surface_->ref();
    std::vector<const CDXFBlock*> open;
    emissionPass(entitiesStart_, nullptr, 0, open);
    reportLeftOut();
    std::vector<KeptFace>().swap(keptFaces_);
    std::vector<std::unique_ptr<double[]>>().swap(keptTriangles_);
    document.AddEntity(surface_, 0, layer);
    surface_->ref();
    return surface_;
}

void CDXFReader::emissionPass(std::size_t start, const Placement* placement, int depth,
                              std::vector<const CDXFBlock*>& open)
{
    Cursor cursor{text_.data(), text_.size(), start};
    CDXFPolyline* pending = nullptr;
    for (unsigned n = 0;; ++n) {
        if ((n & kStopPollMask) == 0 && PmInterrupt::IsStop())
            break;
        // Faces of an earlier entities section are counted but not placed.
        while (depth == 0 && nextKept_ < keptFaces_.size() && keptFaces_[nextKept_].start < cursor.pos)
            takeKept(keptFaces_[nextKept_++], /*emit=*/false);
        if (depth == 0 && nextKept_ < keptFaces_.size() && keptFaces_[nextKept_].start == cursor.pos) {
            const KeptFace& kept = keptFaces_[nextKept_++];
            takeKept(kept, /*emit=*/true);
            cursor.pos = kept.end;
            continue;
        }
        Held held;
        int status = 0;
        const int id = readEntity(cursor, held.object, kMaskContent, status);
        if (status != 0)
            break;
        CDXFEntity* object = held.object;
        if (!object) {
            if (endsContent(id))
                break;
            if (id == dxfword::kSeqEnd && pending) {
                emit(*pending, placement);
                pending->unref();
                pending = nullptr;
            }
            continue;
        }
        switch (object->kind()) {
        case dxfword::k3DFace:
            emit(*object, placement);
            break;
        case dxfword::kPolyline:
            if (pending)
                pending->unref(); // never ended by a SEQEND
            pending = static_cast<CDXFPolyline*>(object);
            held.object = nullptr;
            break;
        case dxfword::kVertex:
            if (pending && static_cast<CDXFVertex*>(object)->isMeshVertex())
                pending->addChild(object);
            break;
        case dxfword::kInsert: {
            auto* insert = static_cast<CDXFInsert*>(object);
            CDXFBlock* block = insert->block();
            // A block without faces places nothing, however many references it holds.
            if (!block || (block->pass() == CDXFBlock::Pass::Done && block->faceCount() == 0))
                break;
            if (std::find(open.begin(), open.end(), block) != open.end()) {
                intoItself_.add(1, "in block \"" + block->name() + "\"");
                break;
            }
            if (depth >= kMaxNesting) {
                tooDeep_.add(1, "to block \"" + block->name() + "\"");
                break;
            }
            const Placement inner = Placement::compose(Placement::of(*insert, *block), placement);
            // A scale, turn or point that is no number would put every face nowhere; the rotation
            // is tested apart, since the placement leaves out a turn it cannot compute.
            if (!inner.finite() || !std::isfinite(insert->rotationDeg())) {
                notFinite_.add(1, insertText(*insert));
                break;
            }
            if (depth > 0) {
                const std::int64_t budget = kNestedPlacements + kNestedPlacementsPerReference * referencesInFile_;
                if (nestedPlacements_ >= budget) {
                    overBudget_.add(1, "to block \"" + block->name() + "\" in block \"" + open.back()->name() + "\"");
                    break;
                }
                ++nestedPlacements_;
            }
            if (const std::int64_t copies = insert->arrayCopies(); copies > 1)
                arrayCopies_.add(copies - 1, "of " + insertText(*insert));
            const CDXFInsert* outer = placing_;
            placing_ = insert;
            open.push_back(block);
            emissionPass(block->startPosition(), &inner, depth + 1, open);
            open.pop_back();
            placing_ = outer;
            break;
        }
        default:
            break;
        }
    }
    if (pending)
        pending->unref();
}

void CDXFReader::keepFace(const CDXF3Dface& face, std::size_t end)
{
    double xyz[18];
    const int made = face.triangles(xyz);
    keptFaces_.push_back({faceStart_, end, made});
    for (int t = 0; t < made; ++t) {
        // Whole triangles per chunk, so that one is never split.
        if (keptTriangles_.empty() || keptFill_ == kKeptChunkTriangles) {
            keptTriangles_.push_back(std::make_unique_for_overwrite<double[]>(9 * std::size_t{kKeptChunkTriangles}));
            keptFill_ = 0;
        }
        std::copy_n(xyz + 9 * t, 9, keptTriangles_.back().get() + 9 * static_cast<std::size_t>(keptFill_++));
    }
}

void CDXFReader::takeKept(const KeptFace& kept, bool emit)
{
    for (int t = 0; t < kept.triangles; ++t) {
        if (keptRead_ == kKeptChunkTriangles) {
            keptTriangles_[keptChunk_++].reset(); // all taken: give the memory back
            keptRead_ = 0;
        }
        double* xyz = keptTriangles_[keptChunk_].get() + 9 * static_cast<std::size_t>(keptRead_++);
        if (emit)
            addTriangle(xyz);
    }
}

void CDXFReader::addTriangle(double* xyz)
{
    if (!allFinite(xyz, 9)) {
        if (farCorners_.count == 0) {
            int k = 0;
            while (allFinite(xyz + 3 * k, 3))
                ++k;
            std::string what = "with a corner at " + pointText(xyz + 3 * k);
            if (placing_)
                what += ", placed through " + insertText(*placing_);
            farCorners_.add(1, what);
        } else {
            farCorners_.add(1, {});
        }
        return;
    }
    surface_->AddStlPolygonEx(xyz, nullptr);
}

void CDXFReader::reportLeftOut() const
{
    const auto say = [this](const LeftOut& what, const char* kind, const char* counted) {
        if (what.count > 0)
            std::fprintf(stderr, "DXF: %s: %s are left out (%s: %lld, the first %s)\n", name_.c_str(), kind, counted,
                         static_cast<long long>(what.count), what.first.c_str());
    };
    const std::string tooDeep = "blocks placed more than " + std::to_string(kMaxNesting) + " deep within each other";
    say(tooDeep_, tooDeep.c_str(), "references");
    say(intoItself_, "blocks inserted into themselves", "references");
    say(notFinite_, "block references whose placement is no finite number", "references");
    say(farCorners_, "triangles with a corner that is no finite number", "triangles");
    const std::string overBudget = "block references inside placed blocks past " + std::to_string(kNestedPlacements) +
                                   " placements and " + std::to_string(kNestedPlacementsPerReference) +
                                   " for each of the file's " + std::to_string(referencesInFile_) + " references";
    say(overBudget_, overBudget.c_str(), "references");
    say(arrayCopies_, "the copies of block reference arrays (groups 70 and 71) after the first", "copies");
}

void CDXFReader::emit(CDXFEntity& entity, const Placement* placement)
{
    if (entity.faceCount() <= 0)
        return;
    triangles_.clear();
    const int made = entity.getTriangles(triangles_);
    for (int t = 0; t < made; ++t) {
        double* xyz = triangles_.data() + 9 * static_cast<std::size_t>(t);
        if (placement) {
            for (int k = 0; k < 3; ++k)
                placement->apply(xyz + 3 * k);
        }
        addTriangle(xyz);
    }
}

int CDXFReader::writeModel(PmPolygonSurface& surface, const char* output) const
{
    const int n = surface.NumberOfPolygon();
    if (n <= 0) {
        const bool leftOut =
            tooDeep_.count + intoItself_.count + notFinite_.count + farCorners_.count + overBudget_.count > 0;
        std::fprintf(stderr, "DXF: %s: %s; nothing was written\n", name_.c_str(),
                     leftOut ? "no face is left to place" : "none of the faces is a usable triangle");
        return kNotWritten;
    }
    TAVTriSurface triangles;
    triangles.Reserve(n);
    surface.InitGetPolygon();
    double xyz[9];
    while (surface.GetNextTrianglePolygon(xyz) != 0)
        triangles.AddTriangle(TPMVec3D(xyz[0], xyz[1], xyz[2]), TPMVec3D(xyz[3], xyz[4], xyz[5]),
                              TPMVec3D(xyz[6], xyz[7], xyz[8]));
    // The model file holds the triangles alone: no box needs to be brought up to date first.
    TAVTriModel model;
    model.AddTriSurface(std::move(triangles));
    if (!model.WriteModel(output)) {
        if (!PmInterrupt::IsStop()) // a cancel that came first keeps the old file, and says so
            std::fprintf(stderr, "DXF: %s: cannot write the model file %s\n", name_.c_str(), output);
        return kNotWritten;
    }
    return kDone;
}

bool CDXFReader::textChanged() const
{
    return mapping_ != nullptr && mapping_->changed();
}

int CDXFReader::changedWhileRead() const
{
    std::fprintf(stderr, "DXF: %s changed while it was read (it was cut shorter or written to); nothing was written\n",
                 name_.c_str());
    return kBadFile;
}

int CDXFReader::runText(std::string_view text, const char* output, std::string name)
{
    name_ = std::move(name);
    return convert(text, output, nullptr);
}

int CDXFReader::convert(std::string_view text, const char* output, platform::MappedFile* mapping)
{
    // The counting pass gives back what it has read of the mapping, which is gone after the run.
    struct Forget {
        CDXFReader& reader;
        ~Forget() { reader.mapping_ = nullptr; }
    } forget{*this};
    mapping_ = mapping;
    released_ = 0;
    const int read = readSections(text);
    if (textChanged())
        return changedWhileRead();
    if (read != kDone)
        return read;
    if (!hasEntities_ || faceCount_ <= 0) {
        std::fprintf(stderr, "DXF: %s holds no faces (3D faces, polygon or polyface meshes)%s; nothing was written\n",
                     name_.c_str(), hasEntities_ ? "" : " and no ENTITIES section");
        return kNoFaces;
    }
    if (!hasFaceBox_) {
        if (firstNotFinite_.empty())
            std::fprintf(stderr, "DXF: %s: its %lld faces have no corners; nothing was written\n", name_.c_str(),
                         static_cast<long long>(faceCount_));
        else
            std::fprintf(
                stderr,
                "DXF: %s: none of its %lld faces lies at finite coordinates, the first %s; nothing was written\n",
                name_.c_str(), static_cast<long long>(faceCount_), firstNotFinite_.c_str());
        return kNotWritten;
    }
    auto* document = new KQWorkbay;
    document->NewDocument();
    PmPolygonSurface* surface = buildSurface(*document);
    int result = kDone;
    if (surface) {
        // The emission read the blocks' text again: it too must have been the file's.
        const bool changed = textChanged();
        // Everything is read: the text's pages need not stay while the model is written.
        if (mapping)
            mapping->close();
        mapping_ = nullptr;
        text_ = {};
        if (changed)
            result = changedWhileRead();
        else
            result = PmInterrupt::IsStop() ? kBadFile : writeModel(*surface, output);
        surface->unref();
    }
    delete document; // the document is never saved
    return result;
}

int CDXFReader::run(const std::string& input, const std::string& output)
{
    name_ = input;
    platform::MappedFile file;
    if (!file.open(input)) {
        std::fprintf(stderr, "DXF: %s\n", file.error().c_str());
        return kNotOpened;
    }
    return convert(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), output.c_str(), &file);
}
