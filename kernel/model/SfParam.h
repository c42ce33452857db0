// Name and value parameters of a shape-model document and their list.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

class PmList;
class PmParamStr;

inline constexpr int kSfParamId = 194;
inline constexpr int kSfParamListId = 195;

class KQ_EXPORT SfParam : public PmObject {
public:
    /// Two empty texts.
    SfParam();

    int isA() const override { return kSfParamId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// The value as given, as "%d" or as "%lf" (six decimals). Each returns 1.
    int set(const char* name, const char* value);
    int set(const char* name, int value);
    int set(const char* name, double value);
    const char* name() const;
    const char* value() const;

protected:
    ~SfParam() override;

private:
    PmParamStr* nameText = nullptr;
    PmParamStr* valueText = nullptr;
};

class KQ_EXPORT SfParamList : public PmObject {
public:
    SfParamList();

    int isA() const override { return kSfParamListId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// 0 without list, else the list's result.
    int appendLast(SfParam* param);
    /// Removes the first parameter of the name: the list's result, 0 when none.
    int removeByName(const char* name);
    /// Puts `param` in the place of the first parameter of the same name: 0 when none.
    int replace(SfParam* param);
    int contains(SfParam* param);
    PmList* list() const { return params; }

protected:
    ~SfParamList() override;

private:
    SfParam* find(const char* name);
    PmList* params = nullptr;
};
