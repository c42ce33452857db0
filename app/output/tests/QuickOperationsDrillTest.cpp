// Pin holes with a drill: the holes become a drilling process that the real path program
// calculates, and its path is posted as "MAKEHOLE.prn".
#include "app/output/tests/QuickOperationsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace quick::test;

TEST_F(QuickOperationsTest, ADrillMakesTheHolesAsACalculatedDrillingProcess)
{
    (void)app::test::addTool(db, material, "drill 2.0", 4, 2.0);
    env.files.scriptDialogs([this](QDialog& shown) {
        if (auto* holes = dynamic_cast<CTAVMakeHoleDlg*>(&shown)) {
            holes->m_pTool->setCurrentIndex(holes->m_pTool->findText("drill 2.0"));
            holes->m_pDepth->setText("1.5");
            holes->accept();
            return holes->result();
        }
        return answerStart(dynamic_cast<CQuickStartDlg&>(shown), 0, false);
    });
    CMakeHoleOperation operation(&document, nullptr);
    EXPECT_TRUE(operation.Run(false, 0));
    EXPECT_TRUE(env.texts().empty()) << env.texts().front();
    EXPECT_EQ(operation.m_strFileName, "MAKEHOLE.prn");
    ASSERT_EQ(sent.files.size(), 1u);
    EXPECT_EQ(readFile(document.GetTAVFile()->GetFullFileName("MAKEHOLE.prn")), sent.files[0]);
    EXPECT_EQ(operation.m_holeDialog.m_dPinDia, 2.0) << "a drill makes holes of its own size";

    // Two holes at (0, ±hy) drilled 1.5 deep, nothing else cut; the job itself is untouched.
    const long hy = std::lround(operation.m_holeDialog.m_dOffsetY * 100);
    ASSERT_GT(hy, 0);
    bool upper = false, lower = false;
    long deepest = 0;
    for (const auto& p : absoluteMoves(sent.files[0])) {
        if (p[2] < 0) {
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(std::labs(p[1]), hy);
            upper = upper || p[1] == hy;
            lower = lower || p[1] == -hy;
        }
        deepest = std::min(deepest, p[2]);
    }
    EXPECT_TRUE(upper && lower);
    EXPECT_EQ(deepest, -150);
    EXPECT_EQ(document.GetTAVFile()->GetTAVProject()->GetProcessNumber(), 1);
}

} // namespace
