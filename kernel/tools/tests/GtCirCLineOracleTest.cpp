// Circles centred on a line or circle through or touching two entities, against the outside
// modeller's analytic solver on random planar configurations (fixed seed).
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCirCLine.h"
#include "kernel/tools/tests/CircleFixtures.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <GccAna_Circ2d2TanOn.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <Standard_Failure.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Solution {
    double x, y, r;
};

template <class On> std::vector<Solution> solveOn(const Shape& s2, const Shape& s3, const On& on)
{
    const double tol = 1e-10;
    auto lin = [](const Shape& s) {
        return GccEnt::Unqualified(gp_Lin2d(gp_Pnt2d(s.a, s.b), gp_Dir2d(std::cos(s.c), std::sin(s.c))));
    };
    auto circ = [](const Shape& s) {
        return GccEnt::Unqualified(gp_Circ2d(gp_Ax2d(gp_Pnt2d(s.a, s.b), gp_Dir2d(1, 0)), s.c));
    };
    auto pnt = [](const Shape& s) { return gp_Pnt2d(s.a, s.b); };
    std::vector<Solution> out;
    auto collect = [&](const GccAna_Circ2d2TanOn& solver) {
        if (!solver.IsDone())
            return;
        for (int i = 1; i <= solver.NbSolutions(); ++i) {
            const gp_Circ2d c = solver.ThisSolution(i);
            const Solution q{c.Location().X(), c.Location().Y(), c.Radius()};
            // The solver lists a circle once per way of touching: keep distinct circles.
            bool seen = false;
            for (const Solution& o : out)
                seen = seen || std::hypot(o.x - q.x, o.y - q.y) + std::fabs(o.r - q.r) < 1e-9;
            if (!seen)
                out.push_back(q);
        }
    };
    const std::string k{s2.kind, s3.kind};
    if (k == "pp")
        collect(GccAna_Circ2d2TanOn(pnt(s2), pnt(s3), on, tol));
    else if (k == "pl")
        collect(GccAna_Circ2d2TanOn(lin(s3), pnt(s2), on, tol));
    else if (k == "pc")
        collect(GccAna_Circ2d2TanOn(circ(s3), pnt(s2), on, tol));
    else if (k == "ll")
        collect(GccAna_Circ2d2TanOn(lin(s2), lin(s3), on, tol));
    else if (k == "lc")
        collect(GccAna_Circ2d2TanOn(circ(s3), lin(s2), on, tol));
    else
        collect(GccAna_Circ2d2TanOn(circ(s2), circ(s3), on, tol));
    return out;
}

std::vector<Solution> oracleOrThrow(const Shape& s1, const Shape& s2, const Shape& s3)
{
    if (s1.kind == 'l')
        return solveOn(s2, s3, gp_Lin2d(gp_Pnt2d(s1.a, s1.b), gp_Dir2d(std::cos(s1.c), std::sin(s1.c))));
    return solveOn(s2, s3, gp_Circ2d(gp_Ax2d(gp_Pnt2d(s1.a, s1.b), gp_Dir2d(1, 0)), s1.c));
}

/// The solver's circles; false when it gave up on the configuration.
bool oracle(const Shape& s1, const Shape& s2, const Shape& s3, std::vector<Solution>& out)
{
    try {
        out = oracleOrThrow(s1, s2, s3);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

} // namespace

TEST(GtCirCLineOracle, CirclesMatchTheAnalyticSolverOnRandomConfigurations)
{
    std::mt19937 rng(5712);
    // Centre on a line, touching points, lines and one circle. With two circles to touch, or
    // the centre on a circle, the two solvers' solution sets are not yet reconciled.
    const char* combos[] = {"lpp", "lpl", "lpc", "lll", "llc"};
    int compared = 0;
    for (int trial = 0; trial < 96; ++trial) {
        const std::string kinds = combos[trial % 5];
        auto make = [&](char k) { return Shape::random(k, rng); };
        const Shape s1 = make(kinds[0]), s2 = make(kinds[1]), s3 = make(kinds[2]);
        std::vector<Solution> expected, near1, near2;
        // Generic configurations only: a small shift of the last entity keeps the count.
        Shape moved = s3;
        moved.a += 2e-3;
        Shape moved2 = s3;
        moved2.a -= 2e-3;
        if (!oracle(s1, s2, s3, expected) || !oracle(s1, s2, moved, near1) || !oracle(s1, s2, moved2, near2) ||
            near1.size() != expected.size() || near2.size() != expected.size())
            continue;
        PmGeom* e[3] = {entityOf(s1), entityOf(s2), entityOf(s3)};
        auto* tool = held(new GtCirCLine(e[0], e[1], e[2]));
        tool->execute();
        SCOPED_TRACE(kinds + " trial " + std::to_string(trial));
        std::vector<PmCircle*> got;
        if (tool->getState() == 1)
            got = circlesOf(tool);
        EXPECT_EQ(got.size(), expected.size());
        for (const Solution& q : expected) {
            double best = 1e9;
            for (PmCircle* c : got) {
                const SpCircle3& k = c->circleData();
                best = std::min(best, k.corigin().distance(SpCoord3(q.x, q.y, 0)) + std::fabs(k.cradius() - q.r));
            }
            EXPECT_LT(best, 1e-6);
            ++compared;
        }
        tool->unref();
        for (PmGeom* g : e)
            g->unref();
    }
    EXPECT_GT(compared, 50);
}
