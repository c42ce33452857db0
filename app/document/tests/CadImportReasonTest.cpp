// The import program's last word, as the message box gives it.
#include "app/document/CadImportReason.h"

#include <gtest/gtest.h>

namespace {

TEST(CadImportReasonTest, TheLastLineSaysWhyInJapaneseOrAsItCame)
{
    struct Case {
        const char* name;
        const char* said;
        const char* input;
        const char* shown;
    };
    const Case cases[] = {
        {"known, after a warning",
         "DXF: /m/a.dxf: 3 texts are left out\nDXF: /m/a.dxf holds no faces (3D faces, polygon or polyface meshes); "
         "nothing was written\n\n",
         "/m/a.dxf",
         "3D の面（3D 面、ポリゴンメッシュ、ポリフェースメッシュ）が 1 つもありません。"
         "線や円弧だけの 2D の図面からは、3D モデルを作れません。"},
        {"a file named like a reason", "TAVCADIO: cannot open the STL file /m/holds no faces.stl\n",
         "/m/holds no faces.stl", "ファイルを開けません。"},
        {"unknown", "TAVCADIO: something nobody foresaw\n", "/m/b.stl", "TAVCADIO: something nobody foresaw"},
        {"nothing said", "\n \n", "/m/b.stl", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CadImportReason(c.said, c.input), c.shown);
    }
}

} // namespace
