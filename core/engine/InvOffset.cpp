/*
 * Turns a target shape, a tool and two stock allowances into a grid of blocks and builds the
 * tool-centre mesh block by block. SetTargetShape and SetTool must succeed first and the
 * allowances must be set by then, since CreateIofMesh reads them all. It has InitializeBlock work
 * out the pitch, segments, detail level and, through CalcBlockSize, the blocks; from these it
 * makes the tool polygon, Z-map and contact object and hands the last two to the mesh model.
 * SetBlockMesh then builds single blocks on demand, taking their boxes from SetBlock. Failures are
 * logged and come back as negative numbers or null.
 */
#include "core/engine/InvOffset.h"

#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTaperTip.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofZmap.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
/// mm: a stock under this is none (the pitch of the tool-centre mesh is set as for no stock).
constexpr double kNoStockMm = 0.0001;
/// mm: an extent that whole blocks reach within this needs no block more.
constexpr double kBlockFitMm = 0.0001;
/// mm: the cusp height that sizes the tool-centre mesh's pitch is a tenth of the stock and never
/// less than this, so that a job with little or no stock still gets a pitch of some size
/// (2 sqrt(b h), about 0.3 mm for a 10 mm tool), not one that shrinks with the stock.
constexpr double kLeastCuspMm = 0.005;
} // namespace

InvOffset::InvOffset(int zmapType) : m_nZmapType(zmapType) { }

InvOffset::~InvOffset()
{
    // The target goes first although the Z-map and the contact object were given its pointer, so
    // their destructors must not read it.
    delete m_pTarget;
    delete m_pPolygon;
    delete m_pZmap;
    delete m_pContact;
}

int InvOffset::SetTargetShape(const char* path, int kind)
{
    // Loading again reuses the object, so pointers to it given out earlier keep their address. A
    // failed load also leaves m_pTarget set, which is why InitializeBlock checks for faces and not
    // only for null.
    if (!m_pTarget) {
        m_pTarget = new IofTargetShape();
        m_pTarget->CopyReferences(*this);
    } else {
        m_pTarget->Clear();
    }
    if (m_pTarget->SetShape(path, kind) != 0) {
        m_log << "### InvOffset::SetTargetShape : status = -1\n";
        return -1;
    }
    m_pTarget->LogMeshInfo();
    if (m_log.IsOpen())
        m_log.Get()->WriteTimeLine("        * SetTargetShape() ---     End at ");
    return 0;
}

int InvOffset::SetTool(int toolKind, double diameter, double cornerRadius, int taperKind, double taperAngle,
                       double taperValue)
{
    // A tapered tool's point stands in as the narrowest tip the kernel models.
    if (taperKind > 0 && toolKind == FLAT)
        ioftaper::widenPointedTip(diameter, taperKind, taperValue);
    if (diameter < (taperKind > 0 ? ioftaper::kNarrowestTipMm : 0.05)) {
        m_log << "### InvOffset::SetTool : too small ToolDiameter.\n";
        return -1;
    }
    if (cornerRadius < 0) {
        m_log << "### InvOffset::SetTool : bad ToolRadius.\n";
        return -2;
    }
    m_dDiameter = diameter;
    m_nToolKind = toolKind;
    if (toolKind == BALL) {
        m_dCornerRadius = diameter / 2;
    } else if (toolKind == FLAT) {
        m_dCornerRadius = 0.0;
    } else if (toolKind == RADIUS) {
        // The corner keeps kToolSizeMm away from both 0 and half the diameter; closer than that,
        // IofBasePolygon::Create would, without stock, class the same tool as FLAT or BALL.
        if (cornerRadius < ioftol::kToolSizeMm || cornerRadius > diameter / 2 - ioftol::kToolSizeMm) {
            m_log << "### InvOffset::SetTool : bad ToolRadius.\n";
            return -3;
        }
        m_dCornerRadius = cornerRadius;
    }
    m_dTaperRadius = diameter / 2;
    if (taperKind <= 0)
        return 0;

    double a = taperAngle < ioftol::kLeastTaperRad ? 0.0 : taperAngle;
    if (a > 1.23) {
        m_log << "### InvOffset::SetTool : too large ToolTaperAngle\n";
        return -4;
    }
    m_dTaperAngle = a;
    const double r = m_dCornerRadius;
    double length = taperValue;
    // The cone leaves the corner arc at height r(1 - sin a) and radius d/2 - r + r cos a; what is
    // missing to the top radius, divided by tan a, is the remaining height. A flat 10 mm tool
    // widening to 20 mm at 45 degrees gives (10 - 5) / 1 = 5 mm.
    if (taperKind == 1) {
        const double top = taperValue;
        if (top < diameter + ioftol::kToolSizeMm) {
            m_log << "### InvOffset::SetTool : bad ToolTaperDia\n";
            return -5;
        }
        // An angle taken as 0 makes the length infinite and fails below.
        length =
            a > 0.0 ? r * (1 - std::sin(a)) + (top / 2 - diameter / 2 + r * (1 - std::cos(a))) / std::tan(a) : HUGE_VAL;
    }
    // Written as a negated range so that a length that is not a number fails as well as an
    // infinite one.
    if (!(length >= 0.1 && length <= 500)) {
        m_log << "### InvOffset::SetTool : bad ToolTaperLen\n";
        return -6;
    }
    m_dTaperLength = length;
    m_dTaperRadius = diameter / 2 - r + r * std::cos(a) + std::tan(a) * (length - r * (1 - std::sin(a)));
    return 0;
}

IofMeshModel* InvOffset::CreateIofMesh(int* blockCountX, int* blockCountY, const char* pagingPath, int cacheMegabytes,
                                       bool margin)
{
    if (!m_pTarget) {
        m_log << "### InvOffset::CreateIofMesh : TargetShape not setted\n";
        return nullptr;
    }
    if (m_nToolKind != BALL && m_nToolKind != FLAT && m_nToolKind != RADIUS) {
        m_log << "### InvOffset::CreateIofMesh : bad ToolType\n";
        return nullptr;
    }
    if (m_dDiameter < (m_dTaperAngle > 0.0 ? ioftaper::kNarrowestTipMm : 0.01)) {
        m_log << "### InvOffset::CreateIofMesh : bad ToolDiameter\n";
        return nullptr;
    }
    // Must run before the objects below are made: they copy the pitch and dot counts it sets, and
    // the model takes its block counts, segments and detail level.
    if (InitializeBlock(margin) != 0) {
        m_log << "### InvOffset::CreateIofMesh : status = -1\n";
        return nullptr;
    }
    if (blockCountX)
        *blockCountX = m_nBlockX;
    if (blockCountY)
        *blockCountY = m_nBlockY;

    delete m_pPolygon;
    m_pPolygon = new IofBasePolygon(m_nZmapType);
    m_pPolygon->CopyReferences(*this);
    if (m_pPolygon->Create(m_dDiameter, m_dCornerRadius, m_dTaperAngle, m_dTaperLength, stock2) != 0) {
        m_log << "### InvOffset::CreateIofMesh : status = -2\n";
        return nullptr;
    }

    // A mesh model from an earlier call was handed the Z-map and contact object deleted here, so
    // it must be finished with before this runs again.
    delete m_pZmap;
    m_pZmap = new IofZmap(m_nZmapType);
    m_pZmap->CopyReferences(*this);
    m_pZmap->SetTargetTool(m_pTarget, m_pPolygon);
    m_pZmap->m_dPitch = m_dPitch;
    m_pZmap->m_nDotX = m_nDotX;
    m_pZmap->m_nDotY = m_nDotY;

    delete m_pContact;
    m_pContact = new IofContactPoint();
    m_pContact->CopyReferences(*this);
    m_pContact->m_pTarget = m_pTarget;
    m_pContact->m_dFloorZ = m_pTarget->m_box[2];
    // Every block's figure is filed into it before the block's mesh is built.
    m_pContact->m_nThreads = m_pZmap->m_nThreads;
    if (m_pContact->SetTool(m_dDiameter, m_dCornerRadius, stock2, m_dTaperAngle > 0.0 ? 2 : 0, m_dTaperAngle,
                            m_dTaperLength) != 0) {
        m_log << "### InvOffset::CreateIofMesh : status = -3\n";
        return nullptr;
    }

    // The target's own memory comes out of the cache allowance: 512 with a target of 200 million
    // bytes leaves 312, and a target larger than the allowance leaves 0.
    const long long cache = std::max(0LL, static_cast<long long>(cacheMegabytes) - m_pTarget->MemorySize() / 1000000);
    auto* model = new IofMeshModel(pagingPath, static_cast<int>(cache));
    model->CopyReferences(*this);
    if (model->Initialize(m_nBlockX, m_nBlockY, m_nSegment, m_nDetailLevel, m_pZmap, m_pContact,
                          m_pPolygon->m_nToolKind, m_pPolygon->m_dDiameter, m_pPolygon->m_dCornerRad) != 0) {
        m_log << "### InvOffset::CreateIofMesh : status = -4\n";
        delete model;
        return nullptr;
    }
    return model;
}

double InvOffset::GetCuspStep() const
{
    const double b = std::fabs(stock) + m_dDiameter / 2;
    const double h = std::max(0.1 * stock, kLeastCuspMm);
    return std::sqrt(2.0) * b * std::sin(std::acos((b - h) / b));
}

int InvOffset::InitializeBlock(bool margin)
{
    if (!m_pTarget || !m_pTarget->m_pMeshList || m_pTarget->m_pMeshList->count == 0 || m_pTarget->m_nFaceCount == 0) {
        m_log << "### InvOffset::InitializeBlock : bad TargetShape\n";
        return -1;
    }
    LogConditionInfo();
    const double* box = m_pTarget->m_box;
    const double dx = box[3] - box[0];
    const double dy = box[4] - box[1];
    const double s = stock;
    const double d = m_dDiameter;

    // Only a wished dot pitch: it helps decide into how many dots the step f is cut, and is then
    // replaced by f / n.
    double p;
    if (s < kNoStockMm)
        p = 0.05;
    else if (s < 0.3)
        p = s + 0.05;
    else if (s < 0.5)
        p = (s - 0.1) * 0.15 / 0.4 + 0.1;
    else
        p = 0.25;

    double f = GetCuspStep();
    const double k = d < 1 ? 0.25 : (d < 3 ? 0.5 : 1.0);
    f = std::clamp(std::min(f, 0.1 * d * k), 0.01, 0.75);

    const bool taper = m_dTaperAngle > 0.0;
    // Value 0 gives the finest step, values other than 0 and 1 the coarsest. For an untapered 10
    // mm ball without stock, f = 0.316 becomes 0.158, stays 0.316, or becomes 0.60. The lower
    // limit is applied again after halving, which can pass below it.
    switch (GetPathPrecision()) {
    case 0:
        if (!taper)
            f = f / 2;
        f = std::max(f, 0.01);
        break;
    case 1:
        if (taper)
            f = 2.5 * f;
        break;
    default:
        if (taper)
            f = 5 * f;
        else if (m_dCornerRadius > 0)
            f = 1.9 * f;
        else
            f = 1.7 * f;
        f = std::min(f, 1.5);
        break;
    }

    const double u = std::max(0.1 * std::min(dx, dy), 1.0);
    int n = static_cast<int>(f / p) + 1;
    n = s < 0.1 ? 4 : std::clamp(n, 3, 4);
    p = f / n;

    int level = 0;
    // Doubling n at a fixed pitch makes the mesh square larger and adds a level, until the next
    // square would be wider than u or have over 1200 dots. With p = 0.0395, n = 4 and a 100 mm
    // square target, u is 10 and n reaches 128 at level 6, since 256 * 0.0395 is over 10, unless
    // kMaxLevels ends it sooner.
    for (;;) {
        ++level;
        if (2 * n * p > u || 2 * n > 1200)
            break;
        n = 2 * n;
        if (level >= IofMeshModel::kMaxLevels)
            break;
    }
    // A mesh square halves down its levels, so its segment count must be even: three segments
    // that never doubled become four shorter ones.
    if (n % 2 != 0) {
        n = 4;
        p = f / 4;
    }
    m_dPitch = p;
    m_nSegment = n;
    m_nDetailLevel = level;

    // How far the tool grown by the stock reaches from its axis: its top circle. A cone grown by
    // the stock reaches further than its top radius grown by it (its top stays at the height
    // of the cone's top, where the grown cone is wider still).
    double reach = stock2 + m_dTaperRadius;
    if (m_dTaperAngle > 0.0) {
        const double a = m_dTaperAngle, r = m_dCornerRadius + stock2;
        // For a flat 10 mm tool with a 5 mm cone at 45 degrees and stock2 of 1, the top radius
        // grown by the stock is 11, but this gives 5 + 0.71 + 5.71 = 11.41.
        reach = std::max(reach, m_dDiameter / 2 - m_dCornerRadius + r * std::cos(a) +
                                    (r * std::sin(a) + m_dTaperLength + stock2 - r) * std::tan(a));
    }
    const double mrg = margin ? reach + 2.5 * p : 0.0;
    m_origin[0] = box[0] - mrg;
    m_origin[1] = box[1] - mrg;
    m_origin[2] = box[2];
    if (CalcBlockSize((dx + 2 * mrg) / (n * p), (dy + 2 * mrg) / (n * p), n) != 0) {
        m_log << "### InvOffset::InitializeBlock : status = -3\n";
        return -3;
    }
    LogZmapInfo();
    return 0;
}

namespace {

int blocksAlong(double extent, int size)
{
    int i = static_cast<int>(extent / size);
    if (size * i + kBlockFitMm < extent)
        ++i;
    return i;
}

} // namespace

// Here a and b are extents in mesh squares of n dots. Each candidate is a block size in dots, cut
// to whole squares; the one needing the fewest blocks wins, and on a tie the less lopsided grid,
// else the earlier candidate. With n = 128 and a = b = 19.8, 2000 x 2000 holds 15 squares each way
// and needs 2 x 2 blocks, but 2600 x 1500 holds 20 x 11 and needs 1 x 2.
int InvOffset::CalcBlockSize(double a, double b, int n)
{
    static const int kCandidates[][2] = {{2000, 2000}, {2050, 1950}, {1950, 2050}, {2100, 1900}, {1900, 2100},
                                         {2150, 1850}, {1850, 2150}, {2200, 1800}, {1800, 2200}, {2300, 1700},
                                         {1700, 2300}, {2400, 1650}, {1650, 2400}, {2600, 1500}, {1500, 2600},
                                         {2800, 1400}, {1400, 2800}};
    bool found = false;
    int ci = 0;
    int cj = 0;
    for (const auto& c : kCandidates) {
        if (n <= 0)
            break;
        const int w = c[0] / n;
        const int h = c[1] / n;
        if (w == 0 || h == 0)
            continue;
        const int i = blocksAlong(a, w);
        const int j = blocksAlong(b, h);
        if (!found) {
            found = true;
            ci = i;
            cj = j;
            continue;
        }
        const auto ratio = [](int x, int y) { return std::max(x, y) / std::max(1, std::min(x, y)); };
        if (i * j < ci * cj || (i * j == ci * cj && i != ci && ratio(i, j) < ratio(ci, cj))) {
            ci = i;
            cj = j;
        }
    }
    if (!found) {
        m_log << "### InvOffset::CalcBlockSize : status = -1\n";
        return -1;
    }
    m_nBlockX = ci;
    m_nBlockY = cj;
    // The squares are shared out again over the chosen blocks, so a block can be smaller than its
    // candidate: 19.8 squares over 1 and 2 blocks make 20 and 10 per block, hence 2561 and 1281
    // dots. The extra dot closes the last square.
    m_nDotX = n * blocksAlong(a, ci) + 1;
    m_nDotY = n * blocksAlong(b, cj) + 1;
    return 0;
}

int InvOffset::SetBlockMesh(int ix, int iy, IofMeshModel* model, int borderDetail, int cellFaces, int nextX, int nextY)
{
    const int active = model ? model->ActivateBlock(ix, iy) : -1;
    if (active == 0)
        return 0;
    if (active < 0) {
        m_log << "### InvOffset::SetBlockMesh : status = -1\n";
        return -1;
    }
    double box[6];
    if (SetBlock(ix, iy, box) != 0) {
        m_log << "### InvOffset::SetBlockMesh : status = -2\n";
        return -2;
    }
    double next[6];
    // The range is tested before SetBlock is called, which would log an error for the default -1.
    // The number made from nextX and nextY is unique only while nextY stays below 1000.
    if (model->m_pZmap && nextX >= 0 && nextX < m_nBlockX && nextY >= 0 && nextY < m_nBlockY &&
        SetBlock(nextX, nextY, next) == 0)
        model->m_pZmap->PlanAhead(nextX * 1000 + nextY, next, next + 3);
    if (model->CreateBlockMesh(ix, iy, box, borderDetail != 0, cellFaces != 0) != 0) {
        m_log << "### InvOffset::SetBlockMesh : status = -3\n";
        return -3;
    }
    return 0;
}

int InvOffset::SetBlock(int ix, int iy, double box[6])
{
    if (ix < 0 || ix >= m_nBlockX) {
        m_log << "### InvOffset::SetBlock : status -1\n";
        return -1;
    }
    if (iy < 0 || iy >= m_nBlockY) {
        m_log << "### InvOffset::SetBlock : status -2\n";
        return -2;
    }
    if (!m_pTarget) {
        m_log << "### InvOffset::SetBlock : status -3\n";
        return -3;
    }
    // One less than the dot count, because neighbouring blocks share the dots on their common
    // border.
    const double wx = m_dPitch * (m_nDotX - 1);
    const double wy = m_dPitch * (m_nDotY - 1);
    box[0] = m_origin[0] + ix * wx;
    box[3] = m_origin[0] + (ix + 1) * wx;
    box[1] = m_origin[1] + iy * wy;
    box[4] = m_origin[1] + (iy + 1) * wy;
    box[2] = m_pTarget->m_box[2];
    // The corner centre of the grown tool stands this high when its tip touches the target's
    // highest point.
    box[5] = m_dCornerRadius + m_pTarget->m_box[5] + stock2;
    return 0;
}

void InvOffset::LogConditionInfo()
{
    if (!m_pInfoLog || !m_pInfoLog->IsOpen())
        return;
    const LogFile info(m_pInfoLog);
    const std::string type = m_nToolKind == BALL ? "BALL" : (m_nToolKind == FLAT ? "FLAT" : "RADIUS");
    info << "\n"
         << "     --- Condition Infomation ---\n";
    info << "          Tool Type     = " << type << "\n";
    info << "               Diameter = " << m_dDiameter << "\n";
    info << "               Radius   = " << m_dCornerRadius << "\n";
    info << "               TaperAng = " << m_dTaperAngle << "\n";
    info << "               TaperRad = " << m_dTaperRadius << "\n";
    info << "               Length   = " << m_dTaperLength << "\n";
    info << "          Stock         = " << stock << "\n";
    info << "          Stock2        = " << stock2 << "\n";
    info.Flush();
}

void InvOffset::LogZmapInfo()
{
    if (!m_pInfoLog || !m_pInfoLog->IsOpen())
        return;
    const LogFile info(m_pInfoLog);
    info << "\n"
         << "     --- Zmap Infomation ---\n";
    info << "          Zmap type      = " << m_nZmapType;
    info << "\n"
         << "          Origin         = " << IofPoint3d{m_origin[0], m_origin[1], m_origin[2]};
    info << "\n"
         << "          Block count(X) = " << m_nBlockX;
    info << "\n"
         << "                count(Y) = " << m_nBlockY;
    info << "\n"
         << "          Pitch          = " << m_dPitch;
    info << "\n"
         << "          Dot   count(X) = " << m_nDotX;
    info << "\n"
         << "                count(Y) = " << m_nDotY;
    info << "\n"
         << "          Segment count  = " << m_nSegment;
    info << "\n"
         << "          Ditail level   = " << m_nDetailLevel << "\n";
    info.Flush();
}
