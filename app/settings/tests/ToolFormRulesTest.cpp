// The tool form's checks, the conical blade length and the proposed names.
#include "app/settings/ToolFormRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Drives ValidateToolForm through a table of tool forms, then checks the conical length and naming
// helpers on fixed values. A row holds a form, the machine's diameter limit and the expected
// outcome, and the loop compares the field to focus, the reported range and the angle flag. Most
// rows sit in pairs just inside and just outside a bound.
struct FormCase {
    const char* what;
    ToolFormInput form;
    double limit;
    // When this is 0 the loop skips low and high, so passing rows may leave them at 0.
    int focus; ///< 0: passes
    double low;
    double high;
};

TEST(ToolFormRulesTest, ValidateToolForm)
{
    // type, diameter, blade, corner radius, tip width, tip angle
    const FormCase cases[] = {
        {"diameter just above the floor", {0, 0.0995, 10.0}, 6.0001, 0, 0, 0},
        {"diameter at the floor", {0, 0.099, 10.0}, 6.0001, kFieldDiameter, 0.1, 6.0001},
        {"diameter beyond the limit", {0, 6.02, 10.0}, 6.0001, kFieldDiameter, 0.1, 6.0001},
        {"no tool limit", {0, 100.0011, 10.0}, 100.0001, 0, 0, 0},
        {"radius up to R2 + 0.0037", {2, 6.0, 10.0, 2.9937}, 6.0001, 0, 0, 0},
        {"radius beyond: bound R2 + 0.0025", {2, 6.0, 10.0, 2.9938}, 6.0001, kFieldCornerRadius, 0.01, 2.9925},
        {"radius too small", {2, 6.0, 10.0, 0.009}, 6.0001, kFieldCornerRadius, 0.01, 2.9925},
        {"ball blade shorter than the radius", {1, 6.0, 2.99, 3.0}, 6.0001, kFieldBladeLength, 2.999, 100.0},
        {"straight blade 100.00", {0, 6.0, 100.0}, 6.0001, 0, 0, 0},
        {"straight blade 100.01", {0, 6.0, 100.01}, 6.0001, kFieldBladeLength, 0.099, 100.0},
        {"conical tip width too small", {3, 6.0, 5.0, 0, 0.04, 30.0}, 6.0001, kFieldTipWidth, 0.05, 5.99},
        {"conical angle in range", {3, 6.0, 5.0229, 0, 0.2, 30.0}, 6.0001, 0, 0, 0},
        {"conical angle too small", {3, 6.0, 5.0, 0, 0.2, 1.5}, 6.0001, kFieldTipAngle, 1.6661, 89.7974},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failure = ValidateToolForm(c.form, c.limit);
        if (c.focus == 0) {
            EXPECT_FALSE(failure.has_value());
            continue;
        }
        // The optional must hold a value before it is dereferenced below. A failure here ends the
        // whole test, so later rows do not run.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->focusId, c.focus);
        // Expected bounds are written to four decimals, so half a unit of the last one is allowed.
        EXPECT_NEAR(failure->low, c.low, 5e-5);
        EXPECT_NEAR(failure->high, c.high, 5e-5);
        EXPECT_EQ(failure->angle, c.focus == kFieldTipAngle);
    }
}

TEST(ToolFormRulesTest, ConicalBladeLengthAndNames)
{
    // Half the diameter difference is (6.0 - 0.2) / 2 = 2.9, and 2.9 / tan 30° = 5.0229.
    const auto blade = ConicalBladeLength(6.0, 0.2, 30.0);
    ASSERT_TRUE(blade.has_value());
    EXPECT_NEAR(*blade, 5.0229, 5e-5);
    EXPECT_FALSE(ConicalBladeLength(6.0, 0.2, 0.0).has_value()) << "an angle of 0 leaves the field alone";

    // Numbers 1 and 3 are taken, so the gap at 2 must be found rather than 4.
    const std::set<std::string> names = {"新規ツール-1", "新規ツール-3", "コピー～A", "a"};
    const auto used = [&](const std::string& n) { return names.count(n) != 0; };
    EXPECT_EQ(FirstFreeName("新規ツール", used), "新規ツール-2");
    EXPECT_EQ(CopyName("コピー～", "A", used), "コピー～コピー～A");
    EXPECT_EQ(FirstFreeName("A", used), "A-1") << "names differing only in case differ";
}

} // namespace
