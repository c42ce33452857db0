// OpenGL display lists of the simulated stock: the plain blank, the cut height map drawn as
// triangle fans, and the triangles of the rotary shells and of the index solid, with the uncut
// parts of the stock outside the work range and the outline lines.
#include "core/sim/TAVSimModel.h"

#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"
#include "math/TPMCylinder.h"

#include <GL/gl.h>

#include <cmath>
#include <exception>

namespace {

/// Triangles whose normal is shorter than this have no direction to light them by.
constexpr double kMinNormalLength = 2e-12;
/// Height added to the second drawing of a doubled triangle.
constexpr double kDoubledLiftMm = 0.01;
/// Parts of the stock thinner than this outside the work range are not drawn.
constexpr double kMinOuterThicknessMm = 0.001;
/// Chord height of the cylinders of the blank and of the uncut rotary ends.
constexpr double kCylinderToleranceMm = 0.001;
/// Tolerance the outline polylines are reduced by.
constexpr double kWireToleranceMm = 0.0001;

// Tests for a positive number before the cast, because -1, the default of wireMdlIndex, would turn
// into a huge unsigned list number.
bool listExists(int list)
{
    return list > 0 && glIsList(GLuint(list)) == GL_TRUE;
}

// Zero and negative numbers are ignored, and GL itself skips numbers with no list, so callers can
// delete without asking listExists first.
void deleteList(int list)
{
    if (list > 0)
        glDeleteLists(GLuint(list), 1);
}

void vertex(const TPMVec3D& v)
{
    glVertex3d(v.x, v.y, v.z);
}

/// Draws one model triangle with its unit normal; false for a degenerate one (not drawn).
bool drawTriangle(const TPMTriangle& t, bool doubled)
{
    const TPMVec3D n = t.GetNorVec();
    const double length = n.Length();
    // Returning here also keeps the division below from running on a length of zero or nearly
    // zero.
    if (length < kMinNormalLength)
        return false;
    glNormal3d(n.x / length, n.y / length, n.z / length);
    vertex(t.V0);
    vertex(t.V1);
    vertex(t.V2);
    // The second copy is shifted by 0.01 along x, y and z alike and reuses the normal already set.
    if (doubled) {
        const TPMVec3D lift(kDoubledLiftMm, kDoubledLiftMm, kDoubledLiftMm);
        vertex(t.V0 + lift);
        vertex(t.V1 + lift);
        vertex(t.V2 + lift);
    }
    return true;
}

// Draws all surfaces in one glBegin/glEnd pair. `box` may be null; otherwise it is only widened,
// not reset, by the triangles really drawn, and the lifted copies of doubled triangles do not
// count.
void drawModel(const TAVTriModel& model, bool doubled, TPMBox3D* box)
{
    glBegin(GL_TRIANGLES);
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
            if (!drawTriangle(t, doubled))
                continue;
            if (box) {
                box->Merge(t.V0);
                box->Merge(t.V1);
                box->Merge(t.V2);
            }
        }
    }
    glEnd();
}

// Sends the table's stored normals unchanged and widens `box` by each vertex, so the caller must
// pass a box that is already reset.
void drawTable(const Op5Pol& table, TPMBox3D& box)
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < table.count; ++i) {
        const Op5Triangle& t = table.at(i);
        glNormal3f(t.normal.x, t.normal.y, t.normal.z);
        for (const Op5Vertex& v : t.p) {
            glVertex3f(v.x, v.y, v.z);
            box.Merge(TPMVec3D(v.x, v.y, v.z));
        }
    }
    glEnd();
}

// GL joins the last point to the first, so a line need not repeat its start point to look closed.
void drawLoop(const TPMPntsLine& line)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < line.GetPointNumber(); ++k)
        vertex(line.GetPoint(k));
    glEnd();
}

// Works on a copy, so the caller's line keeps all its points.
TPMPntsLine reducedLine(const TPMPntsLine& line)
{
    TPMPntsLine reduced(line);
    reduced.RureziionByTol(kWireToleranceMm);
    return reduced;
}

} // namespace

// ---- entry points -----------------------------------------------------------------------------

bool TAVSimModel::CreateAISObject(const bool& viewPolygons)
{
    // Until the stock has been cut, only the blank is drawn and `viewPolygons` has no effect.
    // Modes 3 and 5 share one function because both blanks are the box indexStockRange.
    if (baseInitialised) {
        switch (axisMode) {
        case 3:
        case 5:
            return CreateBoxAISObject();
        case 4:
            return CreateClyAISObject();
        default:
            return false;
        }
    }
    // The functions for the uncut parts append to viewTriModel, so triangles of the blank or of an
    // earlier build would be drawn again if they stayed here.
    viewTriModel.Clear();
    switch (axisMode) {
    case 3:
        return CreateZMapAISObject();
    case 4:
        return CreateClyGroupMapAISObject(viewPolygons);
    case 5:
        return CreateIndexAISObject(viewPolygons);
    default:
        return false;
    }
}

bool TAVSimModel::CreateViewAISObject()
{
    // With no triangles the call succeeds without touching either list, so the outlines are not
    // compiled either.
    if (viewTriModel.GetSurfaceNumber() == 0)
        return true;
    if (!CreatePolygonAISObject(aisIndex, /*doubled=*/false))
        return false;
    // Without a list number of its own (3-axis stock) there is nowhere to put the outlines.
    if (wireMdlIndex > 0 && !CreateWireAISObject(wireMdlIndex))
        return false;
    return true;
}

void TAVSimModel::ClearAISObject()
{
    if (aisIndex > 1)
        glDeleteLists(GLuint(aisIndex), 1);
    if (wireMdlIndex >= 0 && wireMdlViewMode)
        deleteList(wireMdlIndex);
}

void TAVSimModel::DisplayWireMdl()
{
    if (wireMdlIndex >= 0 && wireMdlViewMode && listExists(wireMdlIndex))
        glCallList(GLuint(wireMdlIndex));
}

// ---- blank --------------------------------------------------------------------------------------

bool TAVSimModel::CreateBoxAISObject()
{
    if (indexStockRange.IsEmpty())
        return false;
    // The blank's triangles stay in viewTriModel after compiling, and boundingBox is taken from
    // them.
    viewTriModel.Clear();
    AddPolygonFromBox(indexStockRange);
    return CreatePolygonAISObject(aisIndex, /*doubled=*/false);
}

bool TAVSimModel::CreateClyAISObject()
{
    if (axisStockRange.IsEmpty())
        return false;
    viewTriModel.Clear();
    // The axis of the blank runs along X through the origin: a stock range of -10 to 90 gives a
    // cylinder from (-10, 0, 0) to (90, 0, 0).
    AddPolygonFromClynder(TPMCylinder(TPMVec3D(axisStockRange.GetMin(), 0.0, 0.0),
                                      TPMVec3D(axisStockRange.GetMax(), 0.0, 0.0), stockRadius));
    return CreatePolygonAISObject(aisIndex, /*doubled=*/false);
}

// ---- height map ---------------------------------------------------------------------------------

void TAVSimModel::DrawQuad(double x, double y, double px, double py, double zA, double zB, double zC, double zD)
{
    // (px, 0, zB - zA) x (0, py, zC - zA); GL normalises it, the quad's only unnormalised normal.
    glEnable(GL_NORMALIZE);
    // Only A, B and C shape the normal; D has no influence. With px = py = 1 and heights 0, 1, 0
    // for A, B, C it is (-1, 0, 1), leaning away from the rise in x. The z part px * py keeps it
    // pointing up for positive cell sizes.
    glNormal3d(-(zB - zA) * py, -px * (zC - zA), px * py);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3d(x, y, zA);
    glVertex3d(x + px, y, zB);
    glVertex3d(x, y + py, zC);
    glVertex3d(x + px, y + py, zD);
    glEnd();
    // GL_NORMALIZE is off after this, whatever it was before. While a list is being compiled, both
    // switches are recorded and replayed with the quad.
    glDisable(GL_NORMALIZE);
}

bool TAVSimModel::CreateZMapAISObject()
{
    if (!zMap || !zMap->IsEffectiveZMap())
        return false;
    const TPMZMap& map = *zMap;
    const int nX = map.GetNi(), nY = map.GetNj();
    // One cell needs two nodes each way. A map only two nodes wide gets no fans and is drawn by
    // the single cells alone.
    if (nX < 2 || nY < 2)
        return false;
    // The old list must go first: the listExists test at the end could otherwise be satisfied by a
    // stale list when compiling fails.
    deleteList(aisIndex);
    if (aisIndex <= 0)
        return false;
    // GL stores the coordinates as they are now, so later changes to the map do not show until the
    // list is compiled again. Every path from here must reach glEndList.
    glNewList(GLuint(aisIndex), GL_COMPILE);
    const double px = map.GetDx(), py = map.GetDy();
    auto node = [&](int i, int j) { return TPMVec3D(map.GetX(i), map.GetY(j), map.GetZ(i, j)); };
    // Fans over 3 x 3 node blocks, one normal each: the sum of the cross products of the
    // vectors to the four block corners, taken round the centre.
    static constexpr int kRing[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    // Centres lie on odd nodes and neighbouring blocks share their border nodes. With 7 nodes the
    // centres 1, 3, 5 cover nodes 0 to 6; with 6 nodes the centres 1, 3 reach only node 4, leaving
    // the cells between 4 and 5.
    for (int i = 1; i < nX - 1; i += 2) {
        for (int j = 1; j < nY - 1; j += 2) {
            const TPMVec3D centre = node(i, j);
            const TPMVec3D c1 = node(i - 1, j - 1) - centre, c2 = node(i + 1, j - 1) - centre;
            const TPMVec3D c3 = node(i + 1, j + 1) - centre, c4 = node(i - 1, j + 1) - centre;
            // The sum equals (c1 - c3) x (c2 - c4), so the centre's height cancels out: a pit at
            // the centre node alone still gives a normal straight up. On a flat block with spacing
            // 1 each product is (0, 0, 2), the sum (0, 0, 8).
            const TPMVec3D n = c1.Cross(c2) + c2.Cross(c3) + c3.Cross(c4) + c4.Cross(c1);
            const double length = n.Length();
            if (length > 0.0)
                glNormal3d(n.x / length, n.y / length, n.z / length);
            else
                glNormal3d(0.0, 0.0, 1.0);
            // The ring runs counterclockwise seen from above and repeats its first corner at the
            // end, so nine ring nodes close eight triangles round the centre.
            glBegin(GL_TRIANGLE_FAN);
            vertex(centre);
            for (const auto& d : kRing)
                vertex(node(i + d[0], j + d[1]));
            glEnd();
        }
    }
    // An even node count leaves the last cells of that direction outside the fans.
    auto cell = [&](int i, int j) {
        DrawQuad(map.GetX(i), map.GetY(j), px, py, map.GetZ(i, j), map.GetZ(i + 1, j), map.GetZ(i, j + 1),
                 map.GetZ(i + 1, j + 1));
    };
    // For nY = 6 the fans end at row 4, so this draws the cells between rows 4 and 5 over the
    // whole width; the next loop does the same for the last column.
    if (nY % 2 == 0)
        for (int i = 0; i <= nX - 2; ++i)
            cell(i, nY - 2);
    if (nX % 2 == 0)
        for (int j = 0; j <= nY - 2; ++j)
            cell(nX - 2, j);
    // The underside, at the height of the first node (the uncut border is at the stock bottom).
    const double x0 = map.GetX(0), x1 = map.GetX(nX - 1), y0 = map.GetY(0), y1 = map.GetY(nY - 1);
    const double zBottom = map.GetZ(0, 0);
    // The corners run clockwise seen from above, hence counterclockwise from below, which matches
    // the downward normal.
    glNormal3d(0.0, 0.0, -1.0);
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, zBottom);
    glVertex3d(x0, y1, zBottom);
    glVertex3d(x1, y1, zBottom);
    glVertex3d(x1, y0, zBottom);
    glEnd();
    glEndList();
    return listExists(aisIndex);
}

// ---- rotary and index stock ---------------------------------------------------------------------

bool TAVSimModel::CreateClyGroupMapAISObject(bool viewPolygons)
{
    if (cylGroup.empty() || axisMode != 4)
        return false;
    try {
        Op5Pol table;
        if (!CreatePolygonMergeClyData(table))
            return false;
        // For the view model file the shells are copied into viewTriModel first and the uncut ends
        // appended, so the list and the file come from the same triangles.
        if (viewPolygons) {
            if (!CreateViewPolygon(&table))
                return false;
            AddOuterClyPolygon();
            return CreatePolygonAISObject(aisIndex, /*doubled=*/false);
        }
        // Here viewTriModel holds only the uncut ends for a moment, while the shells are drawn
        // straight from the table. It must be empty on entry, as CreateAISObject leaves it, or
        // older triangles are drawn too. It is cleared before the result is checked, so a failure
        // leaves no ends behind.
        AddOuterClyPolygon();
        const bool ok = CreatePolygonAISObject(aisIndex, table, viewTriModel);
        viewTriModel.Clear();
        if (!ok)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TAVSimModel::CreateClyMapAISObject()
{
    if (!cylSolid || axisMode != 4)
        return false;
    try {
        // Executing() reports true while the solid is turned into triangles; the handler below
        // resets the flag so that an exception cannot leave it set.
        executing = true;
        Op5Pol table;
        // The second argument grows with the view detail: 300 at detail 1, 600 at 2. SetViewDetail
        // keeps the detail at 1 or more.
        const int built = cylSolid->CreatePolygon(table, 300 * viewDetail, /*append=*/false);
        executing = false;
        if (!built || !CreateViewPolygon(&table))
            return false;
        return CreatePolygonAISObject(aisIndex, /*doubled=*/false);
    } catch (const std::exception&) {
        executing = false;
        return false;
    }
}

bool TAVSimModel::CreateIndexAISObject(bool viewPolygons)
{
    if (!indexSolid || axisMode != 5)
        return false;
    try {
        executing = true;
        Op5Pol table;
        const int built = indexSolid->CreatePolygon(table);
        executing = false;
        if (!built)
            return false;
        if (viewPolygons) {
            if (!CreateViewPolygon(&table))
                return false;
            AddOuterWorkPolygon();
            return CreatePolygonAISObject(aisIndex, /*doubled=*/false);
        }
        // As with the rotary shells, viewTriModel carries just the uncut parts for this one call
        // and is emptied again.
        AddOuterWorkPolygon();
        const bool ok = CreatePolygonAISObject(aisIndex, table, viewTriModel);
        viewTriModel.Clear();
        return ok;
    } catch (const std::exception&) {
        executing = false;
        return false;
    }
}

// ---- compiling ----------------------------------------------------------------------------------

bool TAVSimModel::CreatePolygonAISObject(int list, bool doubled)
{
    // This comes before the list number is tested, so an empty model succeeds even without a valid
    // list, and an existing list keeps its old contents.
    if (viewTriModel.GetSurfaceNumber() == 0)
        return true;
    if (list <= 0)
        return false;
    try {
        deleteList(list);
        glNewList(GLuint(list), GL_COMPILE);
        drawModel(viewTriModel, doubled, nullptr);
        glEndList();
        viewTriModel.Setting();
        boundingBox = viewTriModel.GetBox3D();
    } catch (const std::exception&) {
        glEndList();
        return false;
    }
    return listExists(list);
}

bool TAVSimModel::CreatePolygonAISObject(int list, const Op5Pol& table)
{
    // The empty model adds no triangles, so the list and boundingBox come from the table alone.
    return CreatePolygonAISObject(list, table, TAVTriModel());
}

bool TAVSimModel::CreatePolygonAISObject(int list, const Op5Pol& table, const TAVTriModel& triangles)
{
    if (list <= 0)
        return false;
    // Both drawing helpers only widen the box, so it starts afresh here and ends up round the
    // table and the extra triangles together.
    boundingBox = TPMBox3D();
    glNewList(GLuint(list), GL_COMPILE);
    try {
        drawTable(table, boundingBox);
        drawModel(triangles, /*doubled=*/false, &boundingBox);
    } catch (const std::exception&) {
        // A list left open would make GL go on recording the commands that follow.
        glEndList();
        return false;
    }
    glEndList();
    return true;
}

bool TAVSimModel::CreateWireAISObject(int list)
{
    if (list <= 0)
        return false;
    glNewList(GLuint(list), GL_COMPILE);
    // Lines are drawn as stored, with no reduction or point count test, unlike in the overload
    // below.
    for (int l = 0; l < wireLines.GetElmNumber(); ++l)
        drawLoop(wireLines.GetElm(l));
    glEndList();
    return true;
}

bool TAVSimModel::CreateWireAISObject(int list, const TPMPntsLineGroup& lines)
{
    if (list <= 0)
        return false;
    // No delete is needed: glNewList on a number in use replaces the old contents when the list is
    // closed.
    glNewList(GLuint(list), GL_COMPILE);
    for (int l = 0; l < lines.GetElmNumber(); ++l) {
        if (lines.GetElm(l).GetPointNumber() > 1)
            drawLoop(reducedLine(lines.GetElm(l)));
    }
    glEndList();
    return true;
}

bool TAVSimModel::CreateWire(const TPMPntsLineGroup& lines)
{
    // Old outlines are dropped even when `lines` is empty. `lines` must not be wireLines itself,
    // which would be emptied before it is read.
    wireLines.Clear();
    for (int l = 0; l < lines.GetElmNumber(); ++l) {
        if (lines.GetElm(l).GetPointNumber() > 1)
            wireLines.AddElm(reducedLine(lines.GetElm(l)));
    }
    return true;
}

// ---- uncut parts --------------------------------------------------------------------------------

void TAVSimModel::AddPolygonFromBox(const TPMBox3D& box)
{
    TAVTriSurface surface;
    surface.MakeSurfaceByBox(box);
    // Empty surfaces are kept out because a surface count of zero is what the compiling functions
    // take as nothing to draw.
    if (!surface.IsEmpty())
        viewTriModel.AddTriSurface(surface);
}

void TAVSimModel::AddPolygonFromClynder(const TPMCylinder& cylinder)
{
    TAVTriSurface surface;
    surface.MakeSurfaceByCylinder(cylinder, /*mode=*/0, kCylinderToleranceMm);
    if (!surface.IsEmpty())
        viewTriModel.AddTriSurface(surface);
}

// Frames the work range with up to four boxes of full stock height that do not overlap. For a
// stock of 100 x 60 from the origin and a work range of x 20 to 80, y 10 to 50, the sides are x 0
// to 20 and 80 to 100 over all of y; the other two fill x 20 to 80 at y 0 to 10 and 50 to 60.
void TAVSimModel::AddOuterWorkPolygon()
{
    const TPMBox3D& s = indexStockRange;
    const TPMBox3D& w = indexWorkRange;
    if (s.IsEmpty() || w.IsEmpty())
        return;
    const TPMVec3D& sMin = s.GetMin();
    const TPMVec3D& sMax = s.GetMax();
    const TPMVec3D& wMin = w.GetMin();
    const TPMVec3D& wMax = w.GetMax();
    auto add = [&](double x0, double x1, double y0, double y1) {
        // A work range reaching past the stock gives a negative width, which fails this test as
        // well, so no inverted box is made.
        if (x1 - x0 > kMinOuterThicknessMm && y1 - y0 > kMinOuterThicknessMm)
            AddPolygonFromBox(TPMBox3D(TPMVec3D(x0, y0, sMin.z), TPMVec3D(x1, y1, sMax.z)));
    };
    add(sMin.x, wMin.x, sMin.y, sMax.y);
    add(wMin.x, wMax.x, sMin.y, wMin.y);
    add(wMin.x, wMax.x, wMax.y, sMax.y);
    add(wMax.x, sMax.x, sMin.y, sMax.y);
}

// The ends keep the full stockRadius. A stock range of -10 to 110 with a work range of 0 to 100
// gives cylinders from -10 to 0 and from 100 to 110; an end where the work range reaches the
// stock's end is left out.
void TAVSimModel::AddOuterClyPolygon()
{
    if (axisStockRange.IsEmpty() || axisWorkRange.IsEmpty())
        return;
    auto add = [&](double from, double to) {
        if (to - from > kMinOuterThicknessMm)
            AddPolygonFromClynder(TPMCylinder(TPMVec3D(from, 0.0, 0.0), TPMVec3D(to, 0.0, 0.0), stockRadius));
    };
    add(axisStockRange.GetMin(), axisWorkRange.GetMin());
    add(axisWorkRange.GetMax(), axisStockRange.GetMax());
}
