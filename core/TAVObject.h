// The root of every object stored in the project object file. It fixes the record of one object
// in the stream (object id, data parts base first, end marker), how a loaded object announces
// its saved reference, and the identifiers and versions of the persistent classes.
#pragma once

#include <cstdint>
#include <iosfwd>

class TAVCoreObjectFile;

/// Object identifiers and versions of the persistent classes; each class writes its own pair at
/// the head of its own data part.
namespace TAVObjectIds {
inline constexpr int kModel = 1001;
inline constexpr int kModelVersion = 200;
inline constexpr int kProject = 1002;
inline constexpr int kProjectVersion = 1300;
inline constexpr int kProcess = 1003;
inline constexpr int kProcessVersion = 1300;
inline constexpr int kMolderFlask = 1004;
inline constexpr int kMolderFlaskVersion = 100;
inline constexpr int kSimModel = 1005;
inline constexpr int kSimModelVersion = 200;
inline constexpr int kSupport = 1006;
inline constexpr int kSupportVersion = 100;
inline constexpr int kWorkModel = 1007;
inline constexpr int kWorkModelVersion = 100;
inline constexpr int kMillingEnv = 1008;
inline constexpr int kMillingEnvVersion = 1300;
inline constexpr int kPresentableObject = 1009;
inline constexpr int kPresentableObjectVersion = 200;
inline constexpr int kCoreSetting = 1010;
inline constexpr int kCoreSettingVersion = 300;
/// Written after every object record.
inline constexpr std::int32_t kEndOfRecord = 0x0F0F0F0F;
} // namespace TAVObjectIds

/// A persistent object. Record in the stream: int32 `ObjectID` of the most derived class, the
/// data parts of every class from this one down (base first), int32 0x0F0F0F0F. This class's
/// own part is int32 0 and the object's reference. A derived part begins with the class's own
/// id and version; extensible parts end with an int32 count of reserved int32 values that
/// readers skip.
class TAVObject {
public:
    TAVObject() = default;
    /// A copy is a new object: it shares nothing with its source, its reference in a save is
    /// its own.
    TAVObject(const TAVObject&) { }
    TAVObject& operator=(const TAVObject&) { return *this; }
    virtual ~TAVObject();

    /// Writes the object's record: its id, its data parts, the end marker. Returns true;
    /// failures surface as stream exceptions.
    [[nodiscard]] virtual bool SaveObject(TAVCoreObjectFile& file);
    /// Diagnostic dump; writes nothing here. Returns true.
    virtual bool ObjectDump(int& indentLevel, std::ostream& out);
    [[nodiscard]] virtual int ObjectID() const = 0;
    [[nodiscard]] virtual int ObjectVersion() const = 0;
    /// Writes this class's part (int32 0, the object's reference). Derived classes call their
    /// base first and return true only when every value of their own part was written.
    [[nodiscard]] virtual bool SaveObjectDataPart(TAVCoreObjectFile& file);
    /// Reads this class's part and registers the saved reference for this object. False when
    /// the leading 0 or the reference cannot be read. Derived classes call their base first
    /// (ignoring its result), then check their own id.
    [[nodiscard]] virtual bool LoadObjectDataPart(TAVCoreObjectFile& file);
    /// Replaces saved references held by the object with loaded objects (`FindPointer`).
    /// Nothing to do here; returns true.
    virtual bool RemapPointer(TAVCoreObjectFile& file);

    /// Indentation for `ObjectDump`; writes nothing.
    void DumpIndent(int indentLevel, std::ostream& out);
};
