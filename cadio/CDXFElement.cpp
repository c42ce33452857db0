/*
 * Turns the group codes and texts of a DXF file into entities that can report a bounding box, a
 * face count and triangles. The value readers convert each text, setGroup stores it in the field
 * its code stands for, and codes an entity does not know are dropped. Boxes are worked out on the
 * first request and then kept, so an entity should be asked only after its groups are in. An
 * insert finds its block by name through the current reader and derives its own box and count from
 * it.
 */
#include "cadio/CDXFElement.h"

#include "cadio/CDXFReader.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace dxfvalue {

namespace {

// 1e22 is the last power of ten a double holds exactly. The digit limit means that only the
// entries up to 1e15 are used.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactDigits = 15; // below 2^53: the mantissa is an exact double

/// Plain decimals ("-12.345678") of at most 15 digits: the digits as an integer divided by a
/// power of ten. Both are exact doubles, so the one division rounds correctly and the result is
/// the nearest double, the one strtod gives. False for any other form.
bool plainDecimal(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char* first = p;
    // A very long run of digits wraps around here, which is defined for unsigned values, and is
    // then refused by the digit count below.
    std::uint64_t digits = 0;
    // The cast makes characters below '0' huge, so one comparison tests both ends of the range.
    while (p < end && static_cast<unsigned>(*p - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    int whole = static_cast<int>(p - first);
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - fraction);
    }
    // Refuses exponents, trailing characters, a lone sign or point, and more than 15 digits,
    // leading zeros included. "5." and ".5" pass.
    if (p != end || whole + decimals == 0 || whole + decimals > kExactDigits)
        return false;
    // For "-12.345678" the digits are 12345678 with 6 decimals: 12345678 / 1e6 = 12.345678,
    // negated on the next line.
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

// Never reports failure: text that does not start with a number gives 0.
double toDouble(std::string_view text)
{
    double fast = 0.0;
    if (plainDecimal(text, fast))
        return fast;

    // Writers put plain decimals; from_chars reads them fast and exactly. What it does not take
    // (a '+' sign, numbers out of range) goes to the strtod-like reader. A number too large for
    // a double becomes an infinity, which no triangle or box takes.
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    bool outOfRange = false;
    // from_chars takes no leading '+', so such text skips it and goes to the second reader.
    if (first != last && *first != '+') {
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc())
            return value;
        if (ec == std::errc::invalid_argument)
            return 0.0;
        outOfRange = true;
    }
    std::size_t used = 0;
    if (platform::parseDoublePrefix(text, value, used))
        return value;
    if (!outOfRange)
        return 0.0;
    // Reached only after from_chars found a number out of range, so the text is not empty and its
    // first character settles the sign.
    return *first == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// Reads an optional sign and the digits up to the first other character; no digits give 0. Values
// out of range stop at the nearest 32-bit limit.
std::int32_t toInt(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // The limit is 2147483648, one above the largest int32, so that its negative is exactly the
    // smallest. "3000000000" is held at 2147483648 and then clamped to 2147483647. Holding it at
    // every digit also keeps the 64-bit product from overflowing.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace dxfvalue

namespace {

/// The axis (0-2) and corner (0-3) of a point group code 10-13, 20-23, 30-33; false otherwise.
bool pointCode(int code, int& axis, int& corner)
{
    // Tens give the axis and units the corner: 21 is y of the second corner (1, 1), 33 is z of the
    // fourth (2, 3), and 14 is refused.
    if (code < 10 || code > 39 || code % 10 > 3)
        return false;
    axis = code / 10 - 1;
    corner = code % 10;
    return true;
}

} // namespace

CDXFElement::~CDXFElement() = default;

void CDXFElement::setGroup(int, std::string_view) { }

void CDXFEntity::addChild(CDXFElement*) { }

// The default for entities without an extent. An override must store its result through the corner
// setters and return true, because getBox copies from box_.
bool CDXFEntity::computeBox()
{
    return false;
}

int CDXFEntity::getTriangles(std::vector<double>&)
{
    return 0;
}

std::int64_t CDXFEntity::faceCount()
{
    return faceCount_;
}

// Either corner alone marks the box as present, so both have to be set before it is read.
void CDXFEntity::setMinCorner(const double* p)
{
    std::copy(p, p + 3, box_);
    hasBox_ = true;
}

void CDXFEntity::setMaxCorner(const double* p)
{
    std::copy(p, p + 3, box_ + 3);
    hasBox_ = true;
}

void CDXFEntity::setBox(const double* p)
{
    setMinCorner(p);
    setMaxCorner(p);
}

bool CDXFEntity::getBox(double* box)
{
    // A box once set is not computed again, while a failed attempt is repeated on the next call.
    // `box` stays untouched on false.
    if (!hasBox_ && !computeBox())
        return false;
    std::copy(box_, box_ + 6, box);
    return true;
}

void dxfbox::merge(double* into, bool& has, const double* box)
{
    // The first box is copied, not compared, since `into` holds nothing meaningful yet; zeros
    // there would pull the origin into the box.
    if (!has) {
        std::copy(box, box + 6, into);
        has = true;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        into[k] = std::min(into[k], box[k]);
        into[k + 3] = std::max(into[k + 3], box[k + 3]);
    }
}

void CDXFEntity::mergeBox(const double* box)
{
    dxfbox::merge(box_, hasBox_, box);
}

void CDXFEntity::addFaceCount(std::int64_t n)
{
    // Adds in 64 bits and stops at the int32 maximum instead of growing past it.
    faceCount_ = std::min<std::int64_t>(faceCount_ + n, std::numeric_limits<std::int32_t>::max());
}

void CDXFLayer::setGroup(int code, std::string_view value)
{
    if (code == 2)
        name_.assign(value);
    else if (code == 70)
        flags_ = dxfvalue::toInt(value);
}

CDXF3Dface::CDXF3Dface() : CDXFEntity(dxfword::k3DFace) { }

// Makes the object ready for another face. Without resetting hasBox_, getBox would return the
// previous face's box.
void CDXF3Dface::clear()
{
    layer_.clear();
    hasBox_ = false;
    std::fill_n(box_, 6, 0.0);
    faceCount_ = 0;
    std::fill_n(&corners_[0][0], 12, 0.0);
    edgeFlags_ = 0;
}

void CDXF3Dface::setGroup(int code, std::string_view value)
{
    int axis = 0, corner = 0;
    // The array is indexed by corner and then axis, so group 21 goes to corners_[1][1].
    if (pointCode(code, axis, corner))
        corners_[corner][axis] = dxfvalue::toDouble(value);
    else if (code == 70)
        edgeFlags_ = static_cast<unsigned>(dxfvalue::toInt(value));
    else if (code == 8)
        setLayer(value);
}

bool CDXF3Dface::isTriangle() const
{
    // The writer repeats the third corner as the fourth for a triangle: an exact test.
    return corners_[2][0] == corners_[3][0] && corners_[2][1] == corners_[3][1] && corners_[2][2] == corners_[3][2];
}

bool CDXF3Dface::computeBox()
{
    double box[6];
    std::copy(corners_[0], corners_[0] + 3, box);
    std::copy(corners_[0], corners_[0] + 3, box + 3);
    for (int c = 1; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], corners_[c][k]);
            box[k + 3] = std::max(box[k + 3], corners_[c][k]);
        }
    }
    setMinCorner(box);
    setMaxCorner(box + 3);
    return true;
}

// `out` needs room for 18 doubles, the size of two triangles. A quad is split along the diagonal
// from corner 0 to corner 2, and both halves keep its winding.
int CDXF3Dface::triangles(double* out) const
{
    const auto put = [&out](const double* a, const double* b, const double* c) {
        out = std::copy_n(a, 3, out);
        out = std::copy_n(b, 3, out);
        out = std::copy_n(c, 3, out);
    };
    put(corners_[0], corners_[1], corners_[2]);
    if (isTriangle())
        return 1;
    put(corners_[0], corners_[2], corners_[3]);
    return 2;
}

int CDXF3Dface::getTriangles(std::vector<double>& out)
{
    double xyz[18];
    const int made = triangles(xyz);
    // Nine doubles per triangle; for a single one the second half of `xyz` was never written and
    // must not be copied.
    out.insert(out.end(), xyz, xyz + 9 * made);
    return made;
}

std::int64_t CDXF3Dface::faceCount()
{
    return isTriangle() ? 1 : 2;
}

CDXFBlock::CDXFBlock() : CDXFEntity(dxfword::kBlock) { }

void CDXFBlock::setGroup(int code, std::string_view value)
{
    int axis = 0, corner = 0;
    // Only 10, 20 and 30 set the base point; the corner test drops 11 to 13 and their like.
    if (code == 2)
        name_.assign(value);
    else if (pointCode(code, axis, corner) && corner == 0)
        base_[axis] = dxfvalue::toDouble(value);
    else if (code == 8)
        setLayer(value);
}

CDXFInsert::CDXFInsert() : CDXFEntity(dxfword::kInsert) { }

CDXFInsert::~CDXFInsert()
{
    // Gives back the reference taken in block(). The pointer is null when no lookup was made or
    // none succeeded.
    if (block_)
        block_->unref();
}

void CDXFInsert::setGroup(int code, std::string_view value)
{
    int axis = 0, corner = 0;
    if (code == 2)
        blockName_.assign(value);
    else if (pointCode(code, axis, corner) && corner == 0)
        point_[axis] = dxfvalue::toDouble(value);
    else if (code >= 41 && code <= 43)
        scale_[code - 41] = dxfvalue::toDouble(value);
    else if (code == 50)
        rotationDeg_ = dxfvalue::toDouble(value);
    else if (code == 70)
        columns_ = dxfvalue::toInt(value);
    else if (code == 71)
        rows_ = dxfvalue::toInt(value);
    else if (code == 8)
        setLayer(value);
}

std::int64_t CDXFInsert::arrayCopies() const
{
    // Missing, zero or negative counts are taken as 1, so 0 columns and 3 rows make 3 copies. The
    // product is formed in 64 bits because two int32 counts can exceed 32.
    return std::int64_t{std::max(columns_, 1)} * std::max(rows_, 1);
}

CDXFBlock* CDXFInsert::block()
{
    // One lookup only, and a miss is remembered too. The first call must therefore come after the
    // name is read, the block is known and a reader is current.
    if (!looked_) {
        looked_ = true;
        CDXFReader* reader = CDXFReader::current();
        block_ = reader ? reader->findBlock(blockName_) : nullptr;
        if (block_)
            block_->ref();
    }
    return block_;
}

bool CDXFInsert::computeBox()
{
    CDXFBlock* b = block();
    double inner[6];
    if (!b || !b->getBox(inner))
        return false;
    // (corner - base) x scale + insertion point; a negative scale swaps the ends of an axis.
    double box[6];
    for (int k = 0; k < 3; ++k) {
        // With the block from 2 to 6, base 1, scale -2 and insertion at 10, the ends become 8 and
        // 0, so min and max put them back in order as 0 to 8.
        const double a = (inner[k] - b->basePoint()[k]) * scale_[k] + point_[k];
        const double z = (inner[k + 3] - b->basePoint()[k]) * scale_[k] + point_[k];
        box[k] = std::min(a, z);
        box[k + 3] = std::max(a, z);
    }
    setMinCorner(box);
    setMaxCorner(box + 3);
    return true;
}

std::int64_t CDXFInsert::faceCount()
{
    CDXFBlock* b = block();
    // Counts the block's faces once, without the factor from arrayCopies(); a block that was not
    // found counts as 0.
    return b ? b->faceCount() : 0;
}
