// The built-in materials. Their names travel with the program's string table; these are the
// Japanese texts of that table.
#include "conddb/BuiltinMaterials.h"

#include <array>

namespace conddb {

namespace {

constexpr std::array<BuiltinMaterial, 16> kMaterials{{
    {"0A61FAB7-4B43-4d7a-BBDE-FBF55ED75EB1", 43066, "発泡材"},
    {"234F75CA-19B0-4b2b-9170-B1C44892280A", 43067, "サンモジュール"},
    {"29DA30BF-B4EB-4281-96E8-61C30710315A", 43068, "ケミカルウッド軟"},
    {"354922D4-22F8-42e9-B300-6F2207320A69", 43069, "ケミカルウッド"},
    {"5A5C1454-035F-4ce5-BA20-A9C8F7059BEF", 43070, "ケミカルウッド硬"},
    {"69018D61-A8E2-4cf9-B406-E71B87F48B69", 43071, "モデリングワックス"},
    {"7902AE7B-07A7-4867-99DF-F469DB7B602A", 43072, "バルサ"},
    {"7937F480-0200-4f42-B6C7-754D897A264B", 43073, "木（朴）"},
    {"7EF2A10B-A703-4b5f-A800-905DC3024EAF", 43074, "コルク"},
    {"84300911-C35B-4aba-98BD-0C2650375771", 43075, "石膏"},
    {"851331D2-5828-4f24-80FE-59A43654B4A0", 43076, "ABS"},
    {"958AD8D5-32A0-4be8-ACB2-B1970708EC2D", 43077, "ポリアセタール"},
    {"BFE97332-331D-4fc7-89EE-6334EDD63A51", 43078, "ポリカーボネート"},
    {"D849B8B5-EAFE-4e42-8031-3D4879423006", 43079, "アクリル"},
    {"E6B230BE-1E2F-46f4-AEDD-8335112EB536", 43080, "真鍮"},
    {"FC8D0877-50AD-4b6b-BCEF-3816ADE71353", 43081, "アルミ"},
}};

} // namespace

std::span<const BuiltinMaterial> builtinMaterials()
{
    return kMaterials;
}

std::string builtinMaterialText(std::int32_t resourceId)
{
    for (const BuiltinMaterial& material : kMaterials) {
        if (material.resourceId == resourceId)
            return material.text;
    }
    return {};
}

} // namespace conddb
