// The shape model's persistent records of the surface-generation settings and of a named
// surface.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/PmObject.h"

class PmParamStr;

inline constexpr int kSfGenSurfId = 121;
inline constexpr int kSfSurfRecId = 191;

class KQ_EXPORT SfGenSurf : public PmObject, public CaGenSurf {
public:
    SfGenSurf() = default;

    int isA() const override { return kSfGenSurfId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
};

class KQ_EXPORT SfSurfRec : public PmObject {
public:
    /// An empty name.
    SfSurfRec();

    int isA() const override { return kSfSurfRecId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int setName(const char* name);
    PmParamStr* name() const { return text; }

protected:
    ~SfSurfRec() override;

private:
    PmParamStr* text = nullptr;
};
