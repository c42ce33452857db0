// The milling data root: its record, its lists and its counters.
#include "kernel/milling/KQMillingInfo.h"

#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/tests/ObjectStream.h"
#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

struct Held {
    KQMillingInfo* p;
    Held() : p(static_cast<KQMillingInfo*>((new KQMillingInfo)->ref())) {}
    explicit Held(KQMillingInfo* q) : p(static_cast<KQMillingInfo*>(q->ref())) {}
    ~Held() { p->unref(); }
    KQMillingInfo* operator->() const { return p; }
};

// The length word of the first chunk of that class id in the saved words: a record is headed
// by its class id and identity, then its chunk head (id, length) follows; -1 when none.
std::int32_t chunkLength(const std::vector<std::int32_t>& w, std::int32_t id)
{
    for (std::size_t i = 0; i + 3 < w.size(); ++i)
        if (w[i] == id && w[i + 2] == id)
            return w[i + 3];
    return -1;
}

std::vector<std::uint8_t> rootChunk(int length)
{
    platform::ByteWriter w;
    w.i32(KQMillingInfo::kTypeId);
    w.i32(length);
    for (int i = 0; i < 6; ++i)
        w.f64(1.5 + i);
    for (int v : {0, 0, 3, 4, 5, 6, 7})
        w.i32(v);
    while (static_cast<int>(w.size()) < 8 + length)
        w.i32(0);
    return w.take();
}

}  // namespace

TEST(MillingRoot, SavesSeventySixBytesAndLoadsItsFieldsAndLists)
{
    Held root;
    const double a[2] = {1, 2}, c[2] = {5, 6};
    root->SetMarginOfNewWorkPiece(a, nullptr, c);
    double x[2], y[2], z[2];
    root->GetMarginOfNewWorkPiece(x, y, z);
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(y[0], 10.0);
    EXPECT_EQ(z[0], 5);

    const auto stream = kqtest::saveObjects({root.p});
    const auto w = kqtest::words(stream);
    EXPECT_EQ(chunkLength(w, KQMillingInfo::kTypeId), 76);

    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQMillingInfo*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->workPieceList(), nullptr);
    ASSERT_NE(back->projectList(), nullptr);
    EXPECT_NE(back->workPieceList(), back->projectList());
    back->GetMarginOfNewWorkPiece(x, y, z);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(z[1], 6);
    EXPECT_EQ(back->GetNextProfileId(), 1);
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

TEST(MillingRoot, LoadAcceptsOnlyTheExactLength)
{
    for (int length : {72, 76, 80}) {
        PrFile file(rootChunk(length));
        Held root;
        EXPECT_EQ(root->loadPart(&file), length == 76 ? 1 : 0) << length;
        if (length == 76) {
            EXPECT_EQ(root->GetCurrentWorkPiecId(), 3);
            EXPECT_EQ(root->GetCurrentProjectId(), 4);
            EXPECT_EQ(root->GetNextProjectId(), 5);
            EXPECT_EQ(root->GetNextWorkPieceId(), 6);
            EXPECT_EQ(root->GetNextProfileId(), 7);
            EXPECT_NE(root->workPieceList(), nullptr);  // unresolved lists come back empty
        }
    }
}
