// Display state of drawable job objects and its part in the object stream.
#include "core/TAVPresentableObject.h"

#include "core/TAVAISInfo.h"
#include "core/TAVCoreObjectFile.h"

#include <GL/gl.h>

// Holds the display state of a drawable object and replays its compiled OpenGL lists. Construction
// draws two list names from TAVAISInfo, the display calls use them, and the destructor deletes
// them. Only the flags and the colour go through the object stream, where loading must read the
// values in exactly the order saving writes them. A loaded object thus keeps the names it drew
// when constructed.
TAVPresentableObject::TAVPresentableObject() :
    aisIndex(TAVAISInfo::GetAISIndexCount()), aisIndex2(TAVAISInfo::GetAISIndexCount())
{
}

TAVPresentableObject::TAVPresentableObject(const std::uint32_t& color_) : TAVPresentableObject()
{
    color = color_;
}

// Sharing the source's names would make both destructors delete the same lists, so new ones are
// drawn here.
TAVPresentableObject::TAVPresentableObject(const TAVPresentableObject& other) :
    TAVObject(other), aisIndex(TAVAISInfo::GetAISIndexCount()), aisIndex2(TAVAISInfo::GetAISIndexCount()),
    isDisplay(other.isDisplay), color(other.color), dspProhibition(other.dspProhibition)
{
}

TAVPresentableObject& TAVPresentableObject::operator=(const TAVPresentableObject& other)
{
    TAVObject::operator=(other);
    // The list names are left out on purpose: taking the other object's would lose track of this
    // object's lists and have the other's deleted twice.
    isDisplay = other.isDisplay;
    color = other.color;
    dspProhibition = other.dspProhibition;
    return *this;
}

TAVPresentableObject::~TAVPresentableObject()
{
    // A name whose list was never compiled is harmless here, as glDeleteLists ignores names
    // without a list.
    if (aisIndex > 0) {
        glDeleteLists(static_cast<GLuint>(aisIndex), 1);
        aisIndex = -1;
    }
    if (aisIndex2 > 0) {
        glDeleteLists(static_cast<GLuint>(aisIndex2), 1);
        aisIndex2 = -1;
    }
}

int TAVPresentableObject::ObjectID() const
{
    return TAVObjectIds::kPresentableObject;
}

int TAVPresentableObject::ObjectVersion() const
{
    return TAVObjectIds::kPresentableObjectVersion;
}

bool TAVPresentableObject::SaveObjectDataPart(TAVCoreObjectFile& file)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVObject::SaveObjectDataPart(file));
    // The chain stops at the first failed write. The last 0 is the reserved count; values added
    // after it must raise it so that the loop in LoadObjectDataPart skips them.
    return file.WriteInt(TAVObjectIds::kPresentableObject) && file.WriteInt(TAVObjectIds::kPresentableObjectVersion) &&
           file.WriteInt(isDisplay ? 1 : 0) && file.WriteInt(static_cast<std::int32_t>(color)) &&
           file.WriteInt(dspProhibition ? 1 : 0) && file.WriteInt(0);
}

bool TAVPresentableObject::LoadObjectDataPart(TAVCoreObjectFile& file)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVObject::LoadObjectDataPart(file));
    std::int32_t id = 0;
    std::int32_t version = 0;
    std::int32_t value = 0;
    // Fields are assigned as they are read, so a false from a later read leaves the earlier ones
    // already changed.
    if (!file.ReadInt(id) || id != TAVObjectIds::kPresentableObject)
        return false;
    // The version is read to move past it, but is not compared with anything.
    if (!file.ReadInt(version))
        return false;
    if (!file.ReadInt(value))
        return false;
    isDisplay = value != 0;
    if (!file.ReadInt(value))
        return false;
    color = static_cast<std::uint32_t>(value);
    if (!file.ReadInt(value))
        return false;
    dspProhibition = value != 0;
    std::int32_t reserved = 0;
    if (!file.ReadInt(reserved))
        return false;
    // A count of 2 reads and drops two values, leaving the stream at whatever follows this part. A
    // zero or negative count reads nothing.
    for (; reserved > 0; --reserved)
        if (!file.ReadInt(value))
            return false;
    return true;
}

int TAVPresentableObject::GetAISIndex() const
{
    return aisIndex;
}

void TAVPresentableObject::SetAISIndex(int /*index*/) { }

int TAVPresentableObject::GetAISIndex2() const
{
    return aisIndex2;
}

void TAVPresentableObject::SetAISIndex2(int /*index*/) { }

bool TAVPresentableObject::IsDisplay()
{
    // The query changes the state: without a valid main name the flag is cleared for good, and a
    // later save stores 0.
    if (aisIndex <= 0)
        isDisplay = false;
    return isDisplay;
}

void TAVPresentableObject::SetIsDisplay(const bool& display)
{
    isDisplay = display;
}

void TAVPresentableObject::Display()
{
    isDisplay = true;
    // A drawn name is no list until something is compiled under it; until then only the flag
    // changes.
    if (aisIndex > 0 && glIsList(static_cast<GLuint>(aisIndex)) == GL_TRUE)
        glCallList(static_cast<GLuint>(aisIndex));
}

void TAVPresentableObject::Display2()
{
    isDisplay = true;
    if (aisIndex2 > 0)
        glCallList(static_cast<GLuint>(aisIndex2));
}

void TAVPresentableObject::Erase()
{
    isDisplay = false;
}

std::uint32_t TAVPresentableObject::GetAISColor() const
{
    return color;
}

TPMVec3D TAVPresentableObject::GetAISOpenGLColor() const
{
    // Red is the lowest byte: 0x0080FF gives red 1.0, green 128/255 or about 0.502, and blue 0.
    return TPMVec3D((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

void TAVPresentableObject::SetAISColor(const std::uint32_t& color_)
{
    color = color_;
}

void TAVPresentableObject::SetIsDspProhibition(const bool& prohibited)
{
    dspProhibition = prohibited;
}
