// Circles of a radius touching two entities against the outside modeller's analytic solver,
// on random planar configurations (fixed seed).
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtCir2Tan.h"
#include "kernel/tools/tests/CircleFixtures.h"
#include "kernel/tools/tests/ToolFixtures.h"

#include <GccAna_Circ2d2TanRad.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Centres of the circles of radius r touching both shapes. Only the five kind orders tested below
// are handled; another order, such as "lp", gives an empty result.
std::vector<gp_Pnt2d> oracle(const Shape& s1, const Shape& s2, double r)
{
    const double tol = 1e-10;
    auto lin = [](const Shape& s) { return gp_Lin2d(gp_Pnt2d(s.a, s.b), gp_Dir2d(std::cos(s.c), std::sin(s.c))); };
    auto circ = [](const Shape& s) { return gp_Circ2d(gp_Ax2d(gp_Pnt2d(s.a, s.b), gp_Dir2d(1, 0)), s.c); };
    auto pnt = [](const Shape& s) { return gp_Pnt2d(s.a, s.b); };
    std::vector<gp_Pnt2d> out;
    // An unfinished solver adds nothing, so failure and no solution look the same to the caller.
    auto collect = [&](const GccAna_Circ2d2TanRad& solver) {
        if (!solver.IsDone())
            return;
        // The solver numbers its solutions from 1.
        for (int i = 1; i <= solver.NbSolutions(); ++i)
            out.push_back(solver.ThisSolution(i).Location());
    };
    // The solver's constructors want the line before the point and the circle before the line,
    // hence the swapped arguments for "pl" and "lc". Unqualified arguments set no side, so circles
    // touching from inside and outside all count.
    const std::string kinds{s1.kind, s2.kind};
    if (kinds == "pp")
        collect(GccAna_Circ2d2TanRad(pnt(s1), pnt(s2), r, tol));
    else if (kinds == "pl")
        collect(GccAna_Circ2d2TanRad(GccEnt::Unqualified(lin(s2)), pnt(s1), r, tol));
    else if (kinds == "ll")
        collect(GccAna_Circ2d2TanRad(GccEnt::Unqualified(lin(s1)), GccEnt::Unqualified(lin(s2)), r, tol));
    else if (kinds == "lc")
        collect(GccAna_Circ2d2TanRad(GccEnt::Unqualified(circ(s2)), GccEnt::Unqualified(lin(s1)), r, tol));
    else if (kinds == "cc")
        collect(GccAna_Circ2d2TanRad(GccEnt::Unqualified(circ(s1)), GccEnt::Unqualified(circ(s2)), r, tol));
    return out;
}

} // namespace

TEST(GtCir2TanOracle, CentresMatchTheAnalyticSolverOnRandomPairs)
{
    std::mt19937 rng(5711);
    const char* pairs[] = {"pp", "pl", "ll", "lc", "cc"};
    int compared = 0;
    for (int trial = 0; trial < 60; ++trial) {
        // The kinds take turns, 12 trials for each pair out of 60.
        const std::string kinds = pairs[trial % 5];
        auto make = [&](char k) { return Shape::random(k, rng); };
        // The first shape is drawn before the second, which keeps the random sequence fixed for
        // the seed.
        const Shape s1 = make(kinds[0]), s2 = make(kinds[1]);
        const double r = std::uniform_real_distribution<double>(0.5, 3)(rng);
        const std::vector<gp_Pnt2d> expected = oracle(s1, s2, r);
        // Near-touching loci are crossings within the kernel's tolerance: compare generic
        // configurations only, whose solution count a small change of radius keeps.
        if (oracle(s1, s2, r * 1.002).size() != expected.size() || oracle(s1, s2, r * 0.998).size() != expected.size())
            continue;
        // Entities are made only after the skip above, so a skipped trial has nothing to release.
        PmGeom* e1 = entityOf(s1);
        PmGeom* e2 = entityOf(s2);
        double radius = r;
        SpCoord3 n(0, 0, 1);
        auto* tool = held(new GtCir2Tan(e1, e2, &radius, &n));
        tool->execute();
        SCOPED_TRACE(kinds + " trial " + std::to_string(trial));
        // A state other than 1 counts as no circles, which is right only if the solver found none
        // either.
        const std::vector<SpCoord3> got = tool->getState() == 1 ? centresOf(tool) : std::vector<SpCoord3>{};
        EXPECT_EQ(got.size(), expected.size());
        for (const gp_Pnt2d& q : expected) {
            // The large start value makes the check fail when the tool found no centre at all.
            double best = 1e9;
            for (const SpCoord3& c : got)
                best = std::min(best, c.distance(SpCoord3(q.X(), q.Y(), 0)));
            EXPECT_LT(best, 1e-9);
            ++compared;
        }
        tool->unref();
        e1->unref();
        e2->unref();
    }
    // Guards against a run that skips nearly everything and passes unseen. It counts centres, not
    // trials: one pair of crossing lines alone gives 4.
    EXPECT_GT(compared, 60);
}
