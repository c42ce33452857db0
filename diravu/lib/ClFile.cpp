#include "diravu/lib/ClFile.h"

#include "math/TPMYCLFile.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>

namespace tavdiravu {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int32_t kRecStart = 100;
constexpr std::int32_t kRecMove = 200;
constexpr std::int32_t kRecArc = 210;
constexpr std::int32_t kRecArcCcw = 211;
constexpr std::int32_t kRecSpline = 240;
constexpr std::int32_t kRecDrill = 250;
constexpr std::int32_t kRecComment = 610;
constexpr std::int32_t kRecParam = 630;
constexpr std::int32_t kRecEnd = 900;

// Word offsets of the points in the move records.
constexpr std::size_t kStartPoint = 1;  // 100: x, y, z
constexpr std::size_t kMovePoint = 2;   // 200: motion code, x, y, z
constexpr std::size_t kArcEnd = 3;      // 210: direction, open flag, end, centre, normal
constexpr std::size_t kArcCentre = 6;
constexpr std::size_t kArcNormal = 9;

void getPoint(const ClRecord& r, std::size_t at, float p[3])
{
    for (int i = 0; i < 3; ++i)
        p[i] = r.real(at + static_cast<std::size_t>(i));
}

void setPoint(ClRecord& r, std::size_t at, const float p[3])
{
    for (int i = 0; i < 3; ++i)
        r.setReal(at + static_cast<std::size_t>(i), p[i]);
}

ClRecord straightMove(std::int32_t motion, const float p[3])
{
    ClRecord r;
    r.bytes.assign(20, 0);
    r.setType(kRecMove);
    r.setWord(1, motion);
    setPoint(r, kMovePoint, p);
    return r;
}

void padText(platform::ByteWriter& out, std::string_view text)
{
    out.bytes(text.data(), text.size());
    out.zeros((text.size() + 3) / 4 * 4 - text.size());
}

} // namespace

std::int32_t ClRecord::type() const { return word(0); }
void ClRecord::setType(std::int32_t type) { setWord(0, type); }

std::int32_t ClRecord::word(std::size_t index) const
{
    if (bytes.size() < (index + 1) * 4)
        return 0;
    return platform::loadI32(bytes.data() + index * 4);
}

void ClRecord::setWord(std::size_t index, std::int32_t value)
{
    if (bytes.size() >= (index + 1) * 4)
        platform::storeI32(bytes.data() + index * 4, value);
}

float ClRecord::real(std::size_t index) const
{
    if (bytes.size() < (index + 1) * 4)
        return 0;
    return platform::loadFloat(bytes.data() + index * 4);
}

void ClRecord::setReal(std::size_t index, float value)
{
    if (bytes.size() >= (index + 1) * 4)
        platform::storeFloat(bytes.data() + index * 4, value);
}

int nurbsDivisionFor(bool given, int value)
{
    if (!given)
        return 100;
    return value > 1 ? value : 2;
}

void planeFromFile(int plane, const double origin[3], float p[3], bool direction)
{
    const float x = p[0], y = p[1], z = p[2];
    switch (plane) {
    case 1: p[0] = z; p[1] = y; p[2] = -x; break;
    case 2: p[0] = -z; p[1] = y; p[2] = x; break;
    case 3: p[0] = x; p[1] = z; p[2] = -y; break;
    case 4: p[0] = x; p[1] = -z; p[2] = y; break;
    default: break;
    }
    if (!direction)
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<float>(p[i] + origin[i]);
}

void planeToFile(int plane, const double origin[3], float p[3], bool direction)
{
    if (!direction)
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<float>(p[i] - origin[i]);
    const float x = p[0], y = p[1], z = p[2];
    switch (plane) {
    case 1: p[0] = -z; p[1] = y; p[2] = x; break;
    case 2: p[0] = z; p[1] = y; p[2] = -x; break;
    case 3: p[0] = x; p[1] = -z; p[2] = y; break;
    case 4: p[0] = x; p[1] = z; p[2] = -y; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

OpsCLR::OpsCLR(const ClReaderSettings& settings) : settings_(settings) {}

bool OpsCLR::open(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    openBytes(std::move(bytes));
    return true;
}

void OpsCLR::openBytes(std::vector<std::uint8_t> bytes)
{
    data_ = std::move(bytes);
    offset_ = 0;
    recordCount_ = 0;
    error_ = 0;
    errorDetail_.clear();
    ended_ = false;
    havePosition_ = false;
    split_ = Split::None;
    drillFeedPending_ = false;
}

int OpsCLR::fail(std::string detail)
{
    error_ = kClRecordError;
    errorDetail_ = std::move(detail);
    ended_ = true;
    return -1;
}

int OpsCLR::readRecord(ClRecord& record)
{
    if (error_ != 0)
        return -1;
    if (ended_)
        return 0;
    platform::ByteCursor cursor(data_.data() + offset_, data_.size() - offset_);
    if (cursor.left() == 0) {
        ended_ = true;
        return 0;
    }
    const std::int32_t type = cursor.i32();
    if (!cursor.ok())
        return fail("truncated record type");
    std::int64_t length = TPMYCLFile::RecordLength(type);
    if (length == TPMYCLFile::kUnknownRecord && type != kRecArcCcw && type != 101) {
        char text[96];
        std::snprintf(text, sizeof text, "CL data error [ADDRESS 0x%zX = %zu  0x%8.8X = %d]",
                      offset_, offset_, static_cast<unsigned>(type), type);
        return fail(text);
    }
    if (type == kRecArcCcw)
        length = TPMYCLFile::RecordLength(kRecArc);
    else if (type == 101)
        length = 8;
    else if (length == TPMYCLFile::kVariableRecord) {
        // The data length is the second word (the fourth for 999), checked against the bytes
        // left before anything of the data is read.
        std::int64_t head = 8;
        if (type == 999) {
            cursor.skip(8);
            head = 16;
        }
        const std::int32_t data = cursor.i32();
        if (!cursor.ok())
            return fail("truncated record length");
        if (data < 0 || data > TPMYCLFile::kMaxRecordData)
            return fail("record length " + std::to_string(data) + " out of range");
        length = head + data;
    }
    if (static_cast<std::uint64_t>(length) > data_.size() - offset_)
        return fail("record of type " + std::to_string(type) + " runs past the end of the file");
    record.bytes.assign(data_.begin() + static_cast<std::ptrdiff_t>(offset_),
                        data_.begin() + static_cast<std::ptrdiff_t>(offset_ + length));
    offset_ += static_cast<std::size_t>(length);
    ++recordCount_;
    if (type == kRecParam && length < 12)
        return fail("parameter record without a subcode");
    if (type == kRecEnd)
        ended_ = true;
    return 1;
}

void OpsCLR::setPosition(const float p[3])
{
    std::copy(p, p + 3, position_);
    havePosition_ = true;
}

void OpsCLR::noteMode(const ClRecord& record)
{
    const std::int32_t sub = record.word(2);
    if (sub >= 400 && sub <= 599) {
        clMode_ = 1;
        clCode_ = sub;
    } else if (sub == 302 && record.bytes.size() >= 16) {
        clVersion_ = record.word(3);
    } else if ((sub == 1 || sub == 2) && clVersion_ < 10 && record.bytes.size() >= 16) {
        clMode_ = 2;
        clCode_ = record.word(3);
    }
}

int OpsCLR::ReadNextMove(ClRecord& record, double maxLength)
{
    if (maxLength < 0.0001)
        return -1;
    if (split_ != Split::None || drillFeedPending_)
        return nextPiece(record);

    ClRecord raw;
    const int got = readRecord(raw);
    if (got != 1)
        return got;
    switch (raw.type()) {
    case kRecStart: {
        float p[3];
        getPoint(raw, kStartPoint, p);
        planeFromFile(settings_.plane, settings_.origin, p);
        setPoint(raw, kStartPoint, p);
        setPosition(p);
        record = std::move(raw);
        return 1;
    }
    case kRecMove: {
        float p[3];
        getPoint(raw, kMovePoint, p);
        planeFromFile(settings_.plane, settings_.origin, p);
        setPoint(raw, kMovePoint, p);
        return startLine(raw, maxLength) == 1 ? nextPiece(record) : (record = std::move(raw), 1);
    }
    case kRecArc:
    case kRecArcCcw: {
        float p[3];
        for (std::size_t at : {kArcEnd, kArcCentre}) {
            getPoint(raw, at, p);
            planeFromFile(settings_.plane, settings_.origin, p);
            setPoint(raw, at, p);
        }
        getPoint(raw, kArcNormal, p);
        planeFromFile(settings_.plane, settings_.origin, p, true);
        setPoint(raw, kArcNormal, p);
        return startArc(raw) == 1 ? nextPiece(record) : (record = std::move(raw), 1);
    }
    case kRecSpline:
        return startSpline(raw, record);
    case kRecDrill: {
        // Hole position, start height, bottom, feed flag.
        float top[3] = {raw.real(1), raw.real(2), raw.real(4)};
        float bottom[3] = {raw.real(1), raw.real(2), raw.real(5)};
        planeFromFile(settings_.plane, settings_.origin, top);
        planeFromFile(settings_.plane, settings_.origin, bottom);
        record = straightMove(0, top);
        setPosition(top);
        if (raw.word(6) != 0) {
            std::copy(bottom, bottom + 3, drillBottom_);
            drillFeedPending_ = true;
        }
        return 1;
    }
    case kRecParam:
        noteMode(raw);
        record = std::move(raw);
        return 1;
    default:
        record = std::move(raw);
        return 1;
    }
}

// A feed move: vertical ones get their plunge or retract code, long ones are split. 1 when
// pieces follow, 0 when the record goes out as it is.
int OpsCLR::startLine(ClRecord& record, double maxLength)
{
    float end[3];
    getPoint(record, kMovePoint, end);
    const std::int32_t motion = record.word(1);
    if (motion == 0 || !havePosition_) {
        setPosition(end);
        return 0;
    }
    const double dx = end[0] - position_[0], dy = end[1] - position_[1],
                 dz = end[2] - position_[2];
    if (std::fabs(dx) + std::fabs(dy) < 0.0001) {
        std::int32_t code = 1;
        if (dz > 0 && ((clMode_ == 2 && clCode_ == 1) || (clMode_ == 1 && clCode_ == 460)))
            code = 3;
        else if (dz < 0 && ((clMode_ == 2 && clCode_ == 2)
                            || (clMode_ == 1 && (clCode_ == 410 || clCode_ == 411))))
            code = 2;
        record.setWord(1, code);
        setPosition(end);
        return 0;
    }
    const double sum = std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
    if (sum <= maxLength) {
        setPosition(end);
        return 0;
    }
    split_ = Split::Line;
    base_ = record;
    pieces_ = static_cast<int>(std::min(std::floor(sum / maxLength + 1.0), 1.0e9));
    piece_ = 0;
    std::copy(position_, position_ + 3, from_);
    std::copy(end, end + 3, to_);
    base_.setWord(1, ++pieceNumber_);
    return 1;
}

int OpsCLR::startArc(ClRecord& record)
{
    if (!havePosition_)
        return 0;
    float end[3], centre[3], normal[3];
    getPoint(record, kArcEnd, end);
    getPoint(record, kArcCentre, centre);
    getPoint(record, kArcNormal, normal);
    const double nx = std::fabs(normal[0]), ny = std::fabs(normal[1]), nz = std::fabs(normal[2]);
    if (nz >= nx && nz >= ny) {
        axisA_ = 0; axisB_ = 1; axisN_ = 2;
    } else if (ny >= nx) {
        axisA_ = 0; axisB_ = 2; axisN_ = 1;
    } else {
        axisA_ = 1; axisB_ = 2; axisN_ = 0;
    }
    const double sa = position_[axisA_] - centre[axisA_], sb = position_[axisB_] - centre[axisB_];
    const double ea = end[axisA_] - centre[axisA_], eb = end[axisB_] - centre[axisB_];
    radius_ = std::hypot(sa, sb);
    const double endRadius = std::hypot(ea, eb);
    const double tol = settings_.arcTolerance;
    if (std::fabs(radius_ - endRadius) > tol)
        ++arcWarnings_;
    startAngle_ = std::atan2(sb, sa);
    const double endAngle = std::atan2(eb, ea);
    const bool ccw = record.type() == kRecArcCcw || record.word(1) == 1;
    double sweep = ccw ? endAngle - startAngle_ : startAngle_ - endAngle;
    while (sweep <= 0)
        sweep += kTwoPi;
    while (sweep > kTwoPi)
        sweep -= kTwoPi;
    if (std::fabs(sa - ea) < 1e-6 && std::fabs(sb - eb) < 1e-6
        && (sweep < 0.0001 || sweep > kTwoPi - 0.0001))
        sweep = kTwoPi;
    double n = 2;
    if (radius_ > tol && tol > 0)
        n = std::floor(sweep / (2.0 * std::acos((radius_ - tol) / radius_)) + 1.0);
    else if (radius_ > tol)
        n = 1;  // no tolerance given: the arc as it is
    pieces_ = static_cast<int>(std::min(n, 1.0e9));
    sweep_ = ccw ? sweep : -sweep;
    split_ = Split::Arc;
    base_ = record;
    base_.setType(ccw ? kRecArcCcw : kRecArc);
    base_.setWord(1, ++pieceNumber_);
    piece_ = 0;
    std::copy(position_, position_ + 3, from_);
    std::copy(end, end + 3, to_);
    return 1;
}

int OpsCLR::startSpline(const ClRecord& record, ClRecord& out)
{
    const std::int64_t n = record.word(2);
    const std::int64_t u = record.word(3);
    const bool rational = record.word(6) != 0;
    if (n < 1 || u < 1 || n % u != 0)
        return fail("spline with " + std::to_string(n) + " points of degree " + std::to_string(u));
    const std::int64_t doubles = (n + u + 2) + (n + 1) + 3 * (n + 1);
    if (32 + doubles * 8 > static_cast<std::int64_t>(record.bytes.size()))
        return fail("spline data runs past its record");
    platform::ByteCursor cursor(record.bytes.data(), record.bytes.size());
    cursor.seek(32 + static_cast<std::uint64_t>(n + u + 2) * 8);
    weights_.assign(static_cast<std::size_t>(n + 1), 1.0);
    for (double& w : weights_) {
        const double v = cursor.f64();
        if (rational)
            w = v;
    }
    controls_.resize(static_cast<std::size_t>(3 * (n + 1)));
    for (double& c : controls_)
        c = cursor.f64();
    if (!cursor.ok())
        return fail("spline data runs past its record");
    degree_ = static_cast<int>(u);
    spans_ = static_cast<int>(n / u);
    span_ = 0;
    piece_ = 0;
    pieces_ = settings_.nurbsDivision;
    split_ = Split::Spline;
    return nextPiece(out);
}

// The point at parameter t of a span: a rational Bezier curve of the span's control points,
// evaluated by de Casteljau's scheme in homogeneous coordinates.
void OpsCLR::splinePoint(int span, double t, float out[3]) const
{
    double h[64][4];
    const int first = span * degree_;
    const int count = std::min(degree_ + 1, 64);
    for (int j = 0; j < count; ++j) {
        const double w = weights_[static_cast<std::size_t>(first + j)];
        for (int k = 0; k < 3; ++k)
            h[j][k] = controls_[static_cast<std::size_t>(3 * (first + j) + k)] * w;
        h[j][3] = w;
    }
    for (int level = 1; level < count; ++level)
        for (int j = 0; j < count - level; ++j)
            for (int k = 0; k < 4; ++k)
                h[j][k] = (1 - t) * h[j][k] + t * h[j + 1][k];
    const double w = std::fabs(h[0][3]) > 1e-300 ? h[0][3] : 1.0;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(h[0][k] / w);
}

int OpsCLR::nextPiece(ClRecord& record)
{
    if (drillFeedPending_) {
        drillFeedPending_ = false;
        record = straightMove(1, drillBottom_);
        setPosition(drillBottom_);
        return 1;
    }
    ++piece_;
    const bool last = piece_ >= pieces_;
    float p[3];
    switch (split_) {
    case Split::Line:
        record = base_;
        if (!last) {
            const double f = static_cast<double>(piece_) / pieces_;
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<float>(from_[i] + (to_[i] - from_[i]) * f);
            setPoint(record, kMovePoint, p);
        } else {
            std::copy(to_, to_ + 3, p);
        }
        break;
    case Split::Arc:
        record = base_;
        if (!last) {
            const double f = static_cast<double>(piece_) / pieces_;
            const double a = startAngle_ + sweep_ * f;
            float centre[3];
            getPoint(base_, kArcCentre, centre);
            p[axisA_] = static_cast<float>(centre[axisA_] + radius_ * std::cos(a));
            p[axisB_] = static_cast<float>(centre[axisB_] + radius_ * std::sin(a));
            p[axisN_] = static_cast<float>(from_[axisN_] + (to_[axisN_] - from_[axisN_]) * f);
            setPoint(record, kArcEnd, p);
        } else {
            std::copy(to_, to_ + 3, p);
        }
        break;
    case Split::Spline: {
        splinePoint(span_, static_cast<double>(piece_) / pieces_, p);
        planeFromFile(settings_.plane, settings_.origin, p);
        record = straightMove(1, p);
        if (last && ++span_ < spans_) {
            piece_ = 0;
            setPosition(p);
            return 1;
        }
        break;
    }
    case Split::None:
        return -1;
    }
    if (last)
        split_ = Split::None;
    setPosition(p);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Writing

OpsCLW::OpsCLW(int plane, const double origin[3]) : plane_(plane)
{
    std::copy(origin, origin + 3, origin_);
}

void OpsCLW::WriteComment(std::string_view text, bool plain)
{
    platform::ByteWriter out;
    const auto padded = static_cast<std::int32_t>((text.size() + 3) / 4 * 4);
    if (plain) {
        out.i32(kRecComment);
        out.i32(padded);
    } else {
        out.i32(kRecParam);
        out.i32(padded + 8);
        out.i32(200);
        out.bytes("    ", 4);
    }
    padText(out, text);
    bytes_.insert(bytes_.end(), out.data().begin(), out.data().end());
}

void OpsCLW::WriteHeader(int unit, int version, int flags, const std::filesystem::path& outputPath,
                         const std::tm& now)
{
    platform::ByteWriter out;
    if (version >= 0) {
        for (const auto& [sub, value] : {std::pair{301, unit}, std::pair{302, version}}) {
            out.i32(kRecParam);
            out.i32(8);
            out.i32(sub);
            out.i32(value);
        }
    }
    out.i32(kRecParam);
    out.i32(8);
    out.i32(9);
    out.i32(flags);
    bytes_.insert(bytes_.end(), out.data().begin(), out.data().end());
    WriteComment("F CLFILE=" + outputPath.filename().string(), true);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &now);
    std::string date = stamp;
    for (char& c : date)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    WriteComment("F DATE=" + date, true);
}

void OpsCLW::WriteMove(const ClRecord& record)
{
    ClRecord r = record;
    float p[3];
    switch (r.type()) {
    case kRecStart:
        getPoint(r, kStartPoint, p);
        planeToFile(plane_, origin_, p);
        setPoint(r, kStartPoint, p);
        break;
    case kRecMove:
        getPoint(r, kMovePoint, p);
        planeToFile(plane_, origin_, p);
        setPoint(r, kMovePoint, p);
        if (r.word(1) > 1)
            r.setWord(1, 1);
        break;
    case kRecArc:
    case kRecArcCcw:
        for (std::size_t at : {kArcEnd, kArcCentre}) {
            getPoint(r, at, p);
            planeToFile(plane_, origin_, p);
            setPoint(r, at, p);
        }
        getPoint(r, kArcNormal, p);
        planeToFile(plane_, origin_, p, true);
        setPoint(r, kArcNormal, p);
        if (r.type() == kRecArcCcw) {
            r.setType(kRecArc);
            r.setWord(1, 1);
        } else if (r.word(1) > 1) {
            r.setWord(1, 0);
        }
        break;
    default:
        break;
    }
    writeRaw(r);
}

void OpsCLW::writeRaw(const ClRecord& record)
{
    bytes_.insert(bytes_.end(), record.bytes.begin(), record.bytes.end());
}

bool OpsCLW::save(const std::filesystem::path& path) const
{
    return platform::replaceFile(path, bytes_.data(), bytes_.size(), ".part");
}

} // namespace tavdiravu
