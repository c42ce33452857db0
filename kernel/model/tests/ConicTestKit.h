// Small helpers of the conic, plane and polyline entity tests: holding new objects, reading
// result lists and comparing an entity with its copy loaded back from the object file.
#pragma once

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpArrayD.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kqtest {

template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

/// The members of a result list, in order, mapped by f; the list is released (null gives none).
template <class T, class R> std::vector<R> mapList(PmList* list, const std::function<R(T*)>& f)
{
    std::vector<R> out;
    if (list == nullptr)
        return out;
    list->ref();
    if (list->top() != 0) {
        do
            out.push_back(f(dynamic_cast<T*>(list->item())));
        while (list->next() != 0);
    }
    list->unref();
    return out;
}

using Spans = std::vector<std::pair<double, double>>;

inline SpArrayD doubles(std::initializer_list<double> values)
{
    SpArrayD a;
    a.resize(static_cast<int>(values.size()));
    int i = 0;
    for (double v : values)
        a[i++] = v;
    return a;
}

/// Start and end parameters of the pieces in a result list of arcs (`angleS`/`angleE` of the
/// value that data returns); the list is released.
template <class T, class Data> Spans spansOf(PmList* list, Data data)
{
    return mapList<T, std::pair<double, double>>(list, [&](T* piece) {
        auto& v = (piece->*data)();
        return std::make_pair(v.angleS().radian(), v.angleE().radian());
    });
}

inline void expectSpans(const Spans& got, const Spans& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << i;
    }
}

/// The points of a result list.
inline std::vector<SpCoord3> pointsOf(PmList* list)
{
    return mapList<PmPoint, SpCoord3>(list, [](PmPoint* p) { return p->pointData(); });
}

/// The entity's flat data record.
inline std::vector<std::uint8_t> flatRecord(PmGeom* g)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(g->geomDataSize()));
    EXPECT_EQ(g->geomData(bytes.data()), 1);
    return bytes;
}

inline void expectNear(const SpCoord3& got, const SpCoord3& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.xcd(), want.xcd(), tol);
    EXPECT_NEAR(got.ycd(), want.ycd(), tol);
    EXPECT_NEAR(got.zcd(), want.zcd(), tol);
}

/// Saves the entity alone, checks the chunk lengths after its record head (box first for
/// bounded entities) and that the copy loaded back has the same class, flat record and box.
inline void expectRoundTrip(PmGeom* g, std::initializer_list<int> chunkLengths)
{
    const auto stream = saveObjects({g});
    const auto w = words(stream);
    std::size_t at = 2; // type id and identity
    for (int length : chunkLengths) {
        ASSERT_LT(at + 1, w.size());
        EXPECT_EQ(w[at + 1], length);
        at += 2 + static_cast<std::size_t>(length) / 4;
    }
    EXPECT_EQ(at, w.size());
    LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmGeom*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->isA(), g->isA());
    if (g->geomDataSize() > 0) {
        EXPECT_EQ(flatRecord(back), flatRecord(g));
    }
    SpBox a, b;
    EXPECT_EQ(back->getBoundary(b), g->getBoundary(a));
    EXPECT_EQ(b, a);
}

} // namespace kqtest
