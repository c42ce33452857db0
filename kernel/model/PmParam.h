// Named parameter records that documents keep in their status and parameter lists: each has a
// number it is looked up by and a second integer; the derived records add an integer, a text
// or an array of ints.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpString.h"

class KQ_EXPORT PmParam : public PmObject {
public:
    static constexpr int kTypeId = 31;

    PmParam() = default;
    /// A parameter of that number, value 0.
    explicit PmParam(int number) : number_(number) { }

    void setNumber(int number) { number_ = number; }
    [[nodiscard]] int number() const { return number_; }
    void setValue(int value) { value_ = value; }
    [[nodiscard]] int value() const { return value_; }

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// The kind: 0 plain, 1 text, 3 integer, 7 array of ints.
    [[nodiscard]] virtual int paramType() const { return 0; }

protected:
    /// Number and value of `other`.
    explicit PmParam(const PmParam* other);

private:
    int number_ = 0;
    int value_ = 0;
};

class KQ_EXPORT PmParamInt : public PmParam {
public:
    static constexpr int kTypeId = 33;

    PmParamInt() = default;
    PmParamInt(int integer, int number) : PmParam(number), integer_(integer) { }

    void setInteger(int integer) { integer_ = integer; }
    [[nodiscard]] int integer() const { return integer_; }
    /// The second word of the record, stored and read back unchanged.
    [[nodiscard]] int reserved() const { return reserved_; }

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int paramType() const override { return 3; }

private:
    int integer_ = 0;
    int reserved_ = 0;
};

class KQ_EXPORT PmParamStr : public PmParam {
public:
    static constexpr int kTypeId = 34;

    PmParamStr() = default;
    /// A parameter of that number holding a copy of `text` (null: the empty text).
    PmParamStr(const char* text, int number) : PmParam(number), text_(text) { }

    void setString(const char* text) { text_ = text; }
    [[nodiscard]] const char* getString() const { return text_.data; }
    [[nodiscard]] const SpString& text() const { return text_; }

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int paramType() const override { return 1; }

protected:
    explicit PmParamStr(const PmParamStr* other);

private:
    SpString text_;
};

class KQ_EXPORT PmParamArrayI : public PmParam {
public:
    static constexpr int kTypeId = 32;

    PmParamArrayI() = default;
    /// `count` ints of `fill`.
    PmParamArrayI(int count, int fill, int number);

    [[nodiscard]] SpArrayI& array() { return array_; }
    [[nodiscard]] const SpArrayI& array() const { return array_; }

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    /// Fails on a length that is negative, not whole ints or longer than the file.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int paramType() const override { return 7; }

private:
    SpArrayI array_;
};
