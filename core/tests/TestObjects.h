// Small persistent classes for the stream tests: a settings-style record with a reserved-count
// tail, a container that refers to other objects, and one whose save fails.
#pragma once

#include "core/TAVCoreObjectFile.h"
#include "core/TAVObject.h"

#include <array>
#include <cstdint>
#include <vector>

namespace coretest {

/// Laid out like the job's core settings: id 1010, version 300, six machine values, a count of
/// 4, three flags and the path precision.
class SettingRecord : public TAVObject {
public:
    std::array<std::int32_t, 6> machine{-1, -1, -1, -1, -1, 0};
    std::array<bool, 3> flags{};
    std::int32_t precision = 1;

    int ObjectID() const override { return 1010; }
    int ObjectVersion() const override { return 300; }

    bool SaveObjectDataPart(TAVCoreObjectFile& file) override
    {
        // As the real classes: the base part's result is not this part's.
        static_cast<void>(TAVObject::SaveObjectDataPart(file));
        bool ok = file.WriteInt(ObjectID()) && file.WriteInt(ObjectVersion());
        for (std::int32_t v : machine)
            ok = ok && file.WriteInt(v);
        ok = ok && file.WriteInt(4);
        for (bool f : flags)
            ok = ok && file.WriteInt(f ? 1 : 0);
        return ok && file.WriteInt(precision);
    }

    bool LoadObjectDataPart(TAVCoreObjectFile& file) override
    {
        // As the real classes: the base part's result is not this part's.
        static_cast<void>(TAVObject::LoadObjectDataPart(file));
        std::int32_t id = 0, version = 0, count = 0;
        if (!file.ReadInt(id) || id != ObjectID() || !file.ReadInt(version))
            return false;
        for (std::int32_t& v : machine)
            if (!file.ReadInt(v))
                return false;
        if (!file.ReadInt(count))
            return false;
        if (count > 2) {
            for (bool& f : flags) {
                std::int32_t v = 0;
                if (!file.ReadInt(v))
                    return false;
                f = v != 0;
            }
            count -= 3;
        }
        if (count > 0) {
            if (!file.ReadInt(precision))
                return false;
            --count;
        }
        for (; count > 0; --count) {
            std::int32_t skipped = 0;
            if (!file.ReadInt(skipped))
                return false;
        }
        return true;
    }
};

/// Refers to other objects by reference; they are queued as members and re-linked on load.
class Container : public TAVObject {
public:
    std::vector<TAVObject*> children;
    std::vector<std::int32_t> savedReferences;

    int ObjectID() const override { return 5001; }
    int ObjectVersion() const override { return 1; }

    bool SaveObjectDataPart(TAVCoreObjectFile& file) override
    {
        // As the real classes: the base part's result is not this part's.
        static_cast<void>(TAVObject::SaveObjectDataPart(file));
        bool ok = file.WriteInt(ObjectID()) && file.WriteInt(ObjectVersion()) &&
                  file.WriteInt(static_cast<std::int32_t>(children.size()));
        for (TAVObject* child : children)
            ok = ok && file.WriteObject(child, /*root=*/false);
        return ok;
    }

    bool LoadObjectDataPart(TAVCoreObjectFile& file) override
    {
        // As the real classes: the base part's result is not this part's.
        static_cast<void>(TAVObject::LoadObjectDataPart(file));
        std::int32_t id = 0, version = 0, count = 0;
        if (!file.ReadInt(id) || id != ObjectID() || !file.ReadInt(version) || !file.ReadInt(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t reference = 0;
            if (!file.ReadPointer(reference))
                return false;
            savedReferences.push_back(reference);
        }
        return true;
    }

    bool RemapPointer(TAVCoreObjectFile& file) override
    {
        children.clear();
        for (std::int32_t reference : savedReferences)
            children.push_back(file.FindPointer(reference));
        return true;
    }
};

/// A record whose save reports failure after writing its id.
class FailingRecord : public TAVObject {
public:
    int ObjectID() const override { return 5002; }
    int ObjectVersion() const override { return 1; }
    bool SaveObject(TAVCoreObjectFile& file) override
    {
        // A record that fails after its id whatever the write gave.
        static_cast<void>(file.WriteInt(ObjectID()));
        return false;
    }
};

} // namespace coretest
