// Two small persistent objects of the kernel document: a CAM travel record (an opaque 88-byte
// block and one string parameter) and the curve set of a contour cut at one height, with one
// record per contour element saying how its section and corner radius are given.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>

inline constexpr int kSfCamTravelId = 201;
inline constexpr int kSfCompCurveSetId = 1174;

class KQ_EXPORT SfCamTravel : public PmObject {
public:
    static constexpr int kRecordBytes = 88;

    SfCamTravel() = default;
    SfCamTravel(const SfCamTravel&) = delete;
    SfCamTravel& operator=(const SfCamTravel&) = delete;

    std::uint8_t* record() { return travel; }
    PmObject* referenced() const { return object; }
    /// Holds a reference on the new object and lets go of the old one.
    void setReferenced(PmObject* other);

    int isA() const override { return kSfCamTravelId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// The record copied, the referenced object duplicated.
    PmObject* duplicate() const override;

protected:
    ~SfCamTravel() override;

private:
    std::uint8_t travel[kRecordBytes] = {};
    PmObject* object = nullptr;
};

/// One element of a contour curve set (32 bytes as stored).
struct SfCurveSetElement {
    double sectionAngle = 0.0;
    double cornerRadius = 0.0;
    std::int32_t sectionFigure = 0;
    std::int32_t cornerFigure = 0;
    std::int16_t sectionSpec = 0; ///< 0 none, 1 by figure, 2 by angle
    std::int16_t cornerSpec = 0;  ///< 0 none, 1 by figure, 2 by radius
    std::uint8_t reserved[4] = {};
};

class KQ_EXPORT SfCompCurveSet : public PmObject {
public:
    SfCompCurveSet() = default;
    /// That many zeroed elements.
    explicit SfCompCurveSet(int count);
    SfCompCurveSet(const SfCompCurveSet&) = delete;
    SfCompCurveSet& operator=(const SfCompCurveSet&) = delete;

    int isA() const override { return kSfCompCurveSetId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    // Index-taking operations ignore an index outside 0 .. count - 1 and return 0.
    virtual int clearAllSpecs();
    virtual int clearSectionSpecs();
    virtual int clearCornerSpecs();
    virtual int clearSpecs(int index);
    virtual int clearSectionSpec(int index);
    virtual int clearCornerSpec(int index);
    virtual int setSectionFigure(int index, int figure);
    virtual int setSectionAngle(int index, double angle);
    /// Corner code 1, radius 0 and the figure.
    virtual int setCornerFigure(int index, int figure);
    /// Corner code 2, the radius and figure 0.
    virtual int setCornerRadius(int index, double radius);
    virtual int setContourZ(double z);
    virtual int setRangeTop(double z);
    virtual int setRangeBottom(double z);
    /// 1, or 0 without elements.
    virtual int reverseElements();
    /// Flag non-zero: the last record becomes the first; 0: the first becomes the last.
    virtual int rotateElements(int flag);
    virtual int hasSpecs();
    /// The section code (figure and angle written); a figure that does not exist is cleared
    /// and reported as 0.
    virtual int sectionSpec(int index, int& figure, double& angle);
    virtual int cornerSpec(int index, int& figure, double& radius);
    virtual double contourZ() { return z; }
    virtual double rangeTop() { return top; }
    virtual double rangeBottom() { return bottom; }
    virtual int elementCount() { return count; }
    virtual SfCurveSetElement* elements() { return items; }
    /// The console dump.
    virtual void print();

    /// Whether a figure of that number exists: never, in the kernel.
    static int figureExists(int figure);

protected:
    explicit SfCompCurveSet(const SfCompCurveSet* other);
    ~SfCompCurveSet() override;

private:
    SfCurveSetElement* at(int index) { return index >= 0 && index < count ? &items[index] : nullptr; }
    /// Replaces the array (owned) and the count.
    void replace(SfCurveSetElement* array, int n);

    double z = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    int count = 0;
    SfCurveSetElement* items = nullptr;
};
