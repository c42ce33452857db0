// The cutting-parameter blocks of a machining process. Each block holds an array of ints and
// an array of doubles; a value is reached by its index or by its parameter name through the
// class's name tables, filled once when the library loads and shared by every block of the
// class. Several names may share one index (aliases of one value).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpString.h"
#include "kernel/values/TStringHash.h"

class KQ_EXPORT KQCamParameterBlock : public PmObject {
public:
    /// Id of the chunk every block writes first.
    static constexpr int kBlockChunkId = 6100;

    ~KQCamParameterBlock() override = default;

    int savePart(PrFile* file) override;
    /// Reads the block chunk; 0 when the next chunk is not one, or its byte counts do not fit.
    int loadPart(PrFile* file) override;

    /// 1 when the integer table knows the name, else 2 when the real table does, else -1.
    virtual int GetParameterType(const char* name) const;
    virtual int GetParameter(const char* name, double& value) const;
    virtual int GetParameter(int index, double& value) const;
    virtual int GetParameter(const char* name, int& value) const;
    virtual int GetParameter(int index, int& value) const;
    virtual int SetParameter(const char* name, double value);
    virtual int SetParameter(int index, double value);
    virtual int SetParameter(const char* name, int value);
    virtual int SetParameter(int index, int value);
    /// Index of the name in the class's integer (real) table, or -1.
    virtual int GetIntegerBlockIndex(const char* name) const;
    virtual int GetRealBlockIndex(const char* name) const;

    [[nodiscard]] int integerCount() const { return ints.arraySize(); }
    [[nodiscard]] int realCount() const { return reals.arraySize(); }

protected:
    KQCamParameterBlock(int integerCount, int realCount);
    /// The values of other, with a count of its own.
    KQCamParameterBlock(const KQCamParameterBlock& other);
    /// Copies the values only.
    KQCamParameterBlock& operator=(const KQCamParameterBlock& other);

    SpArrayI ints;
    SpArrayD reals;
};

class KQ_EXPORT KQCamParameterTool : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6101;

    KQCamParameterTool();
    KQCamParameterTool(const KQCamParameterTool& other) = default;
    KQCamParameterTool& operator=(const KQCamParameterTool& other) = default;

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new KQCamParameterTool(*this); }
    /// 3 for "cm_cutter_name", the tool name; otherwise as every block.
    int GetParameterType(const char* name) const override;
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    [[nodiscard]] const char* GetToolName() const { return toolName; }
    void SetToolName(const char* name) { toolName = name; }

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;

private:
    SpString toolName;
};

class KQ_EXPORT KQCamParameterApproach : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6102;

    KQCamParameterApproach() : KQCamParameterBlock(10, 20) { }
    KQCamParameterApproach(const KQCamParameterApproach& other) = default;
    KQCamParameterApproach& operator=(const KQCamParameterApproach& other) = default;

    int isA() const override { return kTypeId; }
    PmObject* duplicate() const override { return new KQCamParameterApproach(*this); }
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;
};

class KQ_EXPORT KQCamParameterEscape : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6103;

    KQCamParameterEscape() : KQCamParameterBlock(10, 20) { }
    KQCamParameterEscape(const KQCamParameterEscape& other) = default;
    KQCamParameterEscape& operator=(const KQCamParameterEscape& other) = default;

    int isA() const override { return kTypeId; }
    PmObject* duplicate() const override { return new KQCamParameterEscape(*this); }
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;
};

/// The milling conditions; a second instance of a process holds the optimiser's values under
/// the optimiser's own keys. Integer 22 packs six settings into bit fields, which their names
/// read and write one field at a time.
class KQ_EXPORT KQCamParameterMilling : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6105;
    static constexpr int kIntegerCount = 70;
    static constexpr int kRealCount = 110;
    static constexpr int kPackedIndex = 22;

    KQCamParameterMilling() : KQCamParameterBlock(kIntegerCount, kRealCount) { }
    KQCamParameterMilling(const KQCamParameterMilling& other) = default;
    KQCamParameterMilling& operator=(const KQCamParameterMilling& other) = default;

    int isA() const override { return kTypeId; }
    /// Blocks stored shorter than 70 ints or 110 reals are lengthened with zeros.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new KQCamParameterMilling(*this); }
    using KQCamParameterBlock::GetParameter;
    using KQCamParameterBlock::SetParameter;
    int GetParameter(const char* name, int& value) const override;
    int SetParameter(const char* name, int value) override;
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    /// The optimiser keys: 1 integer, 2 real, -1 unknown.
    virtual int GetOptParameterType(const char* name) const;
    virtual int GetOptIntegerBlockIndex(const char* name) const;
    virtual int GetOptRealBlockIndex(const char* name) const;
    virtual int GetOptParameter(const char* name, double& value) const;
    /// Plain index access: the packed word is not decoded.
    virtual int GetOptParameter(const char* name, int& value) const;
    virtual int SetOptParameter(const char* name, double value);
    virtual int SetOptParameter(const char* name, int value);

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;
    static TStringHash<int> opt_integer_syombol_table;
    static TStringHash<int> opt_real_syombol_table;
};

class KQ_EXPORT KQCamParameterAux : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6106;

    KQCamParameterAux() : KQCamParameterBlock(10, 10) { }
    KQCamParameterAux(const KQCamParameterAux& other) = default;
    KQCamParameterAux& operator=(const KQCamParameterAux& other) = default;

    int isA() const override { return kTypeId; }
    PmObject* duplicate() const override { return new KQCamParameterAux(*this); }
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;
};

/// Ratios from which cutting conditions are derived: a name's real index i holds its ratio,
/// integer index i + 1 its in-use flag.
class KQ_EXPORT KQCamParameterFactor : public KQCamParameterBlock {
public:
    static constexpr int kTypeId = 6107;

    KQCamParameterFactor() : KQCamParameterBlock(100, 100) { }
    KQCamParameterFactor(const KQCamParameterFactor& other) = default;
    KQCamParameterFactor& operator=(const KQCamParameterFactor& other) = default;

    int isA() const override { return kTypeId; }
    PmObject* duplicate() const override { return new KQCamParameterFactor(*this); }
    int GetIntegerBlockIndex(const char* name) const override;
    int GetRealBlockIndex(const char* name) const override;

    /// Sets the name's flag and ratio; 0.
    int SetFactor(const char* name, double ratio);
    /// The ratio when the name's flag is set: 0, else -1 (ratio untouched).
    int GetFactor(const char* name, double& ratio) const;
    /// 0 length (times the tool diameter), 1 and 3 speed, 2 pitch from the cusp height,
    /// 4 surface texture; -1 for a name outside the table.
    int GetFactorType(const char* name) const;
    /// The cusp-height ratio, 0.01 while it is 0.
    double GetCuspHeight() const;
    int InitializeSequential();
    /// The next name whose flag is set (never the cusp height), or null at the end and after.
    const char* GetNextFactorName();

    static TStringHash<int> integer_syombol_table;
    static TStringHash<int> real_syombol_table;

private:
    int cursor = -1;
};
