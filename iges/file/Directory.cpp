// Directory entries and the directory table.
#include "iges/file/Directory.h"

#include "iges/entities/IgEntity.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIges.h"
#include "platform/CNumber.h"

#include <cstdint>
#include <string>
#include <string_view>

std::vector<Directory> Directory::directory_table;
int Directory::directory_table_size = 0;
int Directory::get_field_result = 0;
int Directory::last_error = 0;

namespace {

std::map<int, std::string>& refusedNumberTable()
{
    static std::map<int, std::string> table;
    return table;
}

// For each matrix entry pointed at: whether it, or a matrix it is composed with, was refused for
// a number. Judged once per file; an entry is taken as good while it is being judged, so that
// matrices pointing at each other end (their circle is the matrix's own concern).
std::map<int, bool>& matrixVerdicts()
{
    static std::map<int, bool> verdicts;
    return verdicts;
}

} // namespace

int Directory::getIntegerField(const char* record, int first, int count)
{
    const std::string_view field(record + first, count);
    get_field_result = 0;
    if (field.find_first_not_of(' ') == std::string_view::npos)
        return 0;
    std::int64_t value = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(field, value, used, 10) || value < INT32_MIN || value > INT32_MAX) {
        get_field_result = -1;
        return 0;
    }
    return static_cast<int>(value);
}

const char* Directory::getStringField(const char* record, int first, int count)
{
    static std::string buffer;
    buffer.assign(record + first, count);
    return buffer.c_str();
}

int Directory::initializeInstance(int number)
{
    const char* first = SgIges::directoyRecordPtr(number);
    const char* second = SgIges::directoyRecordPtr(number + 1);
    if (!SgIges::isDirectorySection(first) || !SgIges::isDirectorySection(second))
        return -1;
    entity_type = getIntegerField(first, 0, 8);
    parameter_data = getIntegerField(first, 8, 8);
    line_font_pattern = getIntegerField(first, 24, 8);
    level = getIntegerField(first, 32, 8);
    view = getIntegerField(first, 40, 8);
    transformation_matrix = getIntegerField(first, 48, 8);
    for (int i = 0; i < 4; ++i)
        status[i] = static_cast<unsigned char>(getIntegerField(first, 64 + 2 * i, 2));
    // Columns 74-80 hold the sequence number; the column after it belongs to the line end or,
    // in files without line ends, to the next record.
    sequence_no = getIntegerField(first, 73, 7);
    line_weight_number = getIntegerField(second, 8, 8);
    color_number = getIntegerField(second, 16, 8);
    parameter_line_count = getIntegerField(second, 24, 8);
    form_no = getIntegerField(second, 32, 8);
    const char* label = getStringField(second, 56, 8);
    for (int i = 0; i < 8; ++i)
        entity_label[i] = label[i];
    entity_label[8] = '\0';
    entity_subscript = getIntegerField(second, 64, 8);
    return 0;
}

int Directory::tableSetup()
{
    refusedNumberTable().clear();
    matrixVerdicts().clear();
    const int size = SgIges::directory_section_count / 2;
    directory_table.assign(size, Directory());
    directory_table_size = size;
    for (int i = 0; i < size; ++i) {
        if (directory_table[i].initializeInstance(2 * i + 1) != 0) {
            clearTable();
            return -1;
        }
    }
    return 0;
}

void Directory::clearTable()
{
    directory_table.clear();
    directory_table_size = 0;
}

Directory* Directory::getDirectory(int sequence)
{
    if (sequence < 0)
        return nullptr;
    const int index = sequence / 2;
    if (index >= directory_table_size)
        return nullptr;
    Directory& entry = directory_table[index];
    return entry.sequence_no == sequence ? &entry : nullptr;
}

Directory* Directory::getDirectoryTable(int index)
{
    if (index < 0 || index >= directory_table_size)
        return nullptr;
    return &directory_table[index];
}

int Directory::numberOfDirectory()
{
    return directory_table_size;
}

IgEntity* Directory::createEntity() const
{
    const Factory* info = Factory::lookup(entity_type, form_no);
    last_error = 0;
    if (!info || !info->creator) {
        last_error = 2005;
        return nullptr;
    }
    IgEntity* entity = info->creator(const_cast<Directory*>(this));
    if (!entity)
        return nullptr;
    if (entity->checkParameterRange() != 0) {
        entity->ref();
        entity->unref();
        last_error = 2000;
        return nullptr;
    }
    SgIges::clearBadNumber();
    entity->getParameters();
    if (!SgIges::badNumber().empty()) {
        // Read as 0, such a number would place the entity somewhere it never was.
        refusedNumberTable().emplace(sequence_no, SgIges::badNumber());
        entity->ref();
        entity->unref();
        last_error = 2002;
        return nullptr;
    }
    // Placed without the matrix that was refused, the entity would lie where it never was.
    if (const std::string* matrixField = refusedMatrixField(transformation_matrix)) {
        refusedNumberTable().emplace(sequence_no, *matrixField + " (its matrix DIR [" +
                                                      std::to_string(transformation_matrix) + "])");
        entity->ref();
        entity->unref();
        last_error = 2002;
        return nullptr;
    }
    last_error = 0;
    return entity;
}

const std::string* Directory::refusedMatrixField(int pointer)
{
    if (pointer == 0)
        return nullptr;
    const Directory* matrix = getDirectory(pointer);
    if (!matrix || matrix->entity_type != 124)
        return nullptr;
    auto [verdict, fresh] = matrixVerdicts().emplace(pointer, false);
    if (fresh) {
        if (IgEntity* made = matrix->createEntity()) {
            made->ref();
            made->unref();
        } else {
            verdict->second = last_error == 2002;
        }
    }
    if (!verdict->second)
        return nullptr;
    const auto field = refusedNumberTable().find(pointer);
    return field != refusedNumberTable().end() ? &field->second : nullptr;
}

const std::map<int, std::string>& Directory::refusedNumbers()
{
    return refusedNumberTable();
}
