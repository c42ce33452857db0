// The base of every persistent job object that the 3D view draws: two OpenGL display-list names
// owned by the object, a display flag, a colour and a display-prohibited flag. Derived classes
// compile the lists; this base calls, hides and deletes them and persists the display state.
#pragma once

#include "core/TAVObject.h"
#include "math/TPMVec3D.h"

#include <cstdint>

/// Object id 1009, version 200. Data part after the base part: int32 1009, int32 200, int32
/// display flag, int32 colour (0x00BBGGRR), int32 display-prohibited flag, int32 count of
/// reserved int32 values (0 today; readers skip them). The list names are not stored.
///
/// Each object owns its two lists and deletes them when destroyed. A copy therefore draws two
/// fresh names rather than sharing its source's, so destroying either never pulls the lists out
/// from under the other; the copy has no lists until its owner compiles them.
class TAVPresentableObject : public TAVObject {
public:
    static constexpr std::uint32_t kDefaultColor = 0xFF0000; // blue

    /// Draws the two list names from `TAVAISInfo::GetAISIndexCount`; shown, blue, not
    /// prohibited. Makes no OpenGL call.
    TAVPresentableObject();
    /// As the default constructor, with `color` (0x00BBGGRR).
    explicit TAVPresentableObject(const std::uint32_t& color);
    /// Copies the display flag, colour and prohibited flag; draws fresh list names.
    TAVPresentableObject(const TAVPresentableObject& other);
    /// Copies the display flag, colour and prohibited flag; keeps this object's list names.
    TAVPresentableObject& operator=(const TAVPresentableObject& other);
    /// Deletes both lists (each whose name is above 0). Needs the context the lists were made in
    /// to be current; without a context the call does nothing.
    ~TAVPresentableObject() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    /// The main display-list name; above 0 when valid.
    [[nodiscard]] virtual int GetAISIndex() const;
    /// Does nothing: the names are fixed at construction.
    virtual void SetAISIndex(int index);
    [[nodiscard]] virtual int GetAISIndex2() const;
    /// Does nothing.
    virtual void SetAISIndex2(int index);
    /// The display flag; forced to false first when the main list name is 0 or less.
    virtual bool IsDisplay();
    virtual void SetIsDisplay(const bool& display);
    /// Sets the display flag and calls the main list when it names an existing list. Needs a
    /// current OpenGL context.
    virtual void Display();
    /// Sets the display flag and calls the second list when its name is above 0.
    virtual void Display2();
    /// Clears the display flag; draws nothing.
    virtual void Erase();
    [[nodiscard]] virtual std::uint32_t GetAISColor() const;
    /// Red, green and blue of the colour, each byte / 255.
    [[nodiscard]] virtual TPMVec3D GetAISOpenGLColor() const;
    virtual void SetAISColor(const std::uint32_t& color);
    /// Saved and loaded; the display operations here do not consult it, the owners that
    /// compile lists do.
    virtual void SetIsDspProhibition(const bool& prohibited);

    [[nodiscard]] bool IsDspProhibition() const { return dspProhibition; }

protected:
    int aisIndex;
    int aisIndex2;
    bool isDisplay = true;
    std::uint32_t color = kDefaultColor;
    bool dspProhibition = false;
};
