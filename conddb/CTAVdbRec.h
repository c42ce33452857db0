// Base of the four kinds of record kept in condition-database files (tools, materials, cutting
// conditions, the user's tool list): the delete mark, saving with id and separator, the text dump,
// and the reading of one record of any kind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class CTAVdbFile;

class CTAVdbRec {
public:
    /// Value of `m_nDeleteMark` for a deleted record; 0 is alive.
    static constexpr std::int32_t kDeleted = -1;

    CTAVdbRec() = default;
    CTAVdbRec(const CTAVdbRec&) = default;
    CTAVdbRec& operator=(const CTAVdbRec&) = default;
    virtual ~CTAVdbRec();

    /// Writes the record id, the data part and the separator; a deleted record writes nothing and
    /// still succeeds, so deleted records vanish from a file when it is saved. File errors are
    /// thrown as `CTAVdbFileException`.
    [[nodiscard]] virtual bool SaveObject(CTAVdbFile& file) const;
    /// Writes the record as text for the database dump, `level` being the indentation in tabs.
    /// A failed print throws an int code (100 first line, 200 indentation, 300 and up a field).
    virtual void ObjectDump(int& level, std::FILE* out) const;
    [[nodiscard]] virtual std::int32_t ObjectID() const = 0;
    [[nodiscard]] virtual std::int32_t ObjectVersion() const = 0;
    /// The record's own fields in file order; the base has none.
    [[nodiscard]] virtual bool SaveObjectDataPart(CTAVdbFile& file) const;
    /// Reads the record's own fields; `version` is the version of the file being read.
    [[nodiscard]] virtual bool LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version);

    [[nodiscard]] bool IsDeleted() const { return m_nDeleteMark == kDeleted; }
    void SetDeleteMark() { m_nDeleteMark = kDeleted; }
    void ResetDeleteMark() { m_nDeleteMark = 0; }

    /// Reads one record: its id, its data part, and any items a newer writer appended to the data
    /// part up to and including the separator (at most 1000; a record whose separator does not
    /// come within them, or before the file ends, is still returned). Returns no record for the
    /// end marker, an id of a kind this version does not know, or a file that ends where the id
    /// should be; `id` then tells which (the id read, or 0 when none could be). Throws
    /// `CTAVdbFileException` when the data part cannot be read (the file ends inside it, or a
    /// text or GUID does not fit).
    [[nodiscard]] static std::unique_ptr<CTAVdbRec> LoadObject(CTAVdbFile& file, std::int32_t& version,
                                                               std::int32_t& id);

    std::int32_t m_nDeleteMark = 0;
};
