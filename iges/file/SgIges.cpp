// Record access, parameter fields and translation control of the file being read.
#include "iges/file/SgIges.h"

#include "iges/file/Directory.h"
#include "platform/CNumber.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Holds the state of the one file being read: where its records lie, how its parameter fields are
// decoded, and which entries are to be translated. The section counts and the record table must be
// filled before the record lookups return anything. Field readers take a position and report a
// length, which nextParameterPointer() turns into the next position. They share reusable buffers,
// and the first bad real number stays noted until it is cleared, which is how
// Directory::createEntity() finds out that an entity must be refused.
const char* SgIges::file_begin_ptr = nullptr;
const char* SgIges::file_end_ptr = nullptr;
char SgIges::record_terimator1 = 0;
char SgIges::record_terimator2 = 0;
int SgIges::record_terimator_size = 0;
const char* SgIges::terminate_section_ptr = nullptr;
int SgIges::start_section_count = 0;
int SgIges::global_section_count = 0;
int SgIges::directory_section_count = 0;
int SgIges::parameter_section_count = 0;
int SgIges::terminate_section_count = 1;
// Record starts in the order S, G, D, P; a record is found by adding the counts of the sections
// before its own.
std::vector<const char*> SgIges::rec_index_table;
int SgIges::rec_index_table_size = 0;
// Read afresh at each character test, so a change takes effect from the next field on.
char SgIges::delim_parameter = ',';
char SgIges::delim_record = ';';

UtString SgIges::product_id_sender;
UtString SgIges::file_name;
UtString SgIges::system_id;
UtString SgIges::processer_version;
int SgIges::integer_size = 0;
int SgIges::magnitude_signle_prec = 0;
int SgIges::significance_signle_prec = 0;
int SgIges::magnitude_double_prec = 0;
int SgIges::significance_double_prec = 0;
UtString SgIges::producst_id_receiver;
double SgIges::model_space_scale = 0.0;
int SgIges::unit_flag = 0;
UtString SgIges::units;
int SgIges::max_number_of_line_width = 0;
int SgIges::width_of_max_line_weight = 0;
UtString SgIges::date_of_generation;
double SgIges::resolution = 0.0;
double SgIges::approx_coord_value = 0.0;
UtString SgIges::name_of_author;
UtString SgIges::orgnization;
int SgIges::version = 0;
int SgIges::drafting_standard = 0;
UtString SgIges::date_of_model_created;
int SgIges::global_parsed = 0;
int SgIges::iges_subset = 0;
UtString SgIges::jama_is_version;
UtIntegerMap* SgIges::layer_map = nullptr;
UtIntegerMap* SgIges::color_map = nullptr;
int SgIges::visible_always_true = 0;

namespace {

constexpr int kColumns = 80;

// The library's reusable field buffers (one file, one thread).
std::string& fieldBuffer()
{
    // Overwritten by each getDelimitedParameter() call, so a returned pointer lasts only until the
    // next one; the number readers copy the text at once.
    static std::string buffer;
    return buffer;
}

std::string& hollerithBuffer()
{
    // Separate from fieldBuffer(), so reading a number does not overwrite a string just returned.
    static std::string buffer;
    return buffer;
}

std::string& badNumberField()
{
    static std::string field;
    return field;
}

// A number that reads as none of the finite doubles: the field is kept so that the entity
// holding it can be refused and named.
void keepBadNumber(const std::string& field)
{
    // The first bad field wins. An empty one is stored as a blank, because an empty string here
    // means that nothing was bad.
    if (badNumberField().empty())
        badNumberField() = field.empty() ? std::string(" ") : field;
}

int (*stop_test)() = nullptr;

struct Selection {
    int kind = 0; // 0 none, 1 omitted, 2 specified
    std::vector<int> list;
    int rangeKind = 0; // 0 none, 1 from the start, 2 to the end
    int limit = 0;
} selection;

bool isBlank(std::string_view text)
{
    for (char c : text)
        if (c != ' ')
            return false;
    return true;
}

bool endsField(char c)
{
    return c == '\0' || c == SgIges::delim_parameter || c == SgIges::delim_record;
}

// Scans a decimal integer as "%d" does: leading white space, a sign, digits, anything after.
bool scanInt(std::string_view text, int& value)
{
    std::int64_t v = 0;
    std::size_t used = 0;
    // A value outside the int range fails instead of wrapping: 3000000000 is rejected.
    if (!platform::parseInt64Prefix(text, v, used, 10) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

const char* recordAt(int offset, int number, int count)
{
    if (number < 1 || number > count)
        return nullptr;
    // Numbers start at 1 within a section: with 2 S and 4 G records, directory record 1 is at
    // index 6. The sum is 64-bit, and it is checked against the table as well as against the
    // section's count.
    const long long index = static_cast<long long>(offset) + number - 1;
    if (index >= static_cast<long long>(SgIges::rec_index_table.size()))
        return nullptr;
    return SgIges::rec_index_table[index];
}

} // namespace

bool SgIges::isStartSection(const char* record)
{
    // Column 73 holds the section letter, at index 72 counting from zero. A null record, as the
    // lookups give when out of range, is simply not of the section.
    return record && record[72] == 'S';
}

bool SgIges::isGlobalSection(const char* record)
{
    return record && record[72] == 'G';
}

bool SgIges::isDirectorySection(const char* record)
{
    return record && record[72] == 'D';
}

bool SgIges::isParameterSection(const char* record)
{
    return record && record[72] == 'P';
}

bool SgIges::isTerminateSection(const char* record)
{
    return record && record[72] == 'T';
}

int SgIges::getRecordCount(int section)
{
    if (!terminate_section_ptr || section < 0 || section > 3)
        return -1;
    int value = 0;
    // Each total takes eight columns, a letter and seven digits, so section 2 has its digits at
    // offsets 17 to 23.
    if (!scanInt(std::string_view(terminate_section_ptr + 1 + 8 * section, 7), value))
        return -1;
    return value;
}

const char* SgIges::startrRecordPtr(int number)
{
    return recordAt(0, number, start_section_count);
}

const char* SgIges::globalRecordPtr(int number)
{
    return recordAt(start_section_count, number, global_section_count);
}

const char* SgIges::directoyRecordPtr(int number)
{
    if (number > directory_section_count) {
        std::printf("OUT OF RANGE !! DIRECTORY\n");
        return nullptr;
    }
    return recordAt(start_section_count + global_section_count, number, directory_section_count);
}

const char* SgIges::parameterRecordPtr(int number)
{
    return recordAt(start_section_count + global_section_count + directory_section_count, number,
                    parameter_section_count);
}

const char* SgIges::nextFileRecord(const char* record)
{
    // At least one byte must follow this record and its line end. With two terminator characters,
    // a record starting 82 bytes before the end is the last.
    if (!record || !file_end_ptr || file_end_ptr - record <= kColumns + record_terimator_size)
        return nullptr;
    return record + kColumns + record_terimator_size;
}

int SgIges::lineNumber(const char* pointer)
{
    if (!file_begin_ptr || !pointer)
        return 0;
    return 1 + static_cast<int>((pointer - file_begin_ptr) / (kColumns + record_terimator_size));
}

const char* SgIges::getDelimitedParameter(const char* p, int& length)
{
    std::string& buffer = fieldBuffer();
    buffer.clear();
    length = 0;
    // The length leaves out the delimiter. Delimiters inside a Hollerith string end the field here
    // too, so strings need getHollerithParameter().
    while (!endsField(p[length]))
        ++length;
    buffer.assign(p, length);
    return buffer.c_str();
}

int SgIges::getIntegerParameter(const char* p, int& length, int& status)
{
    const std::string field = getDelimitedParameter(p, length);
    status = 0;
    // A blank field is a defaulted value: 0 with status 0, unlike unreadable text, which gives 0
    // with status -1.
    if (isBlank(field))
        return 0;
    int value = 0;
    if (!scanInt(field, value)) {
        status = -1;
        return 0;
    }
    return value;
}

double SgIges::getDoubleParameter(const char* p, int& length, int& status)
{
    const std::string written = getDelimitedParameter(p, length);
    std::string field = written;
    status = 0;
    // IGES writes double precision exponents with D: 1.5D3 is parsed as 1.5E3, giving 1500. Only
    // the copy is changed, so a bad number is reported as it was written.
    const std::size_t d = field.find_first_of("Dd");
    if (d != std::string::npos)
        field[d] = 'E';
    if (isBlank(field))
        return 0.0;
    double value = 0.0;
    std::size_t used = 0;
    if (!platform::parseDoublePrefix(field, value, used)) {
        // Nothing that reads as a number is 0, as the C library gives it; a number too large
        // for a double is an error.
        const std::size_t first = field.find_first_not_of(" \t");
        const char c = first == std::string::npos ? '\0' : field[first];
        // Only text that starts like a number is noted as bad; a word such as ABC gives 0 with
        // status 0.
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
            status = -1;
            keepBadNumber(written);
        }
        return 0.0;
    }
    if (!std::isfinite(value)) {
        status = -1;
        keepBadNumber(written);
        return 0.0;
    }
    return value;
}

const std::string& SgIges::badNumber()
{
    return badNumberField();
}

void SgIges::clearBadNumber()
{
    // Must happen before an entity's fields are read, or a bad number from an earlier entity would
    // be blamed on it.
    badNumberField().clear();
}

const char* SgIges::getHollerithParameter(const char* p, int& length, int& status)
{
    int blanks = 0;
    while (p[blanks] == ' ')
        ++blanks;
    int digits = 0;
    while (p[blanks + digits] >= '0' && p[blanks + digits] <= '9')
        ++digits;
    length = blanks;
    // Without an H the field is no string: length covers just the leading blanks and status is
    // left as the caller set it, so the caller has to measure the field itself.
    if (p[blanks + digits] != 'H')
        return nullptr;
    int count = 0;
    if (digits == 0 || !scanInt(std::string_view(p + blanks, digits), count) || count < 0) {
        status = -1;
        return nullptr;
    }
    // The count, not a delimiter, bounds the text: 5HA,B;C yields "A,B;C" and a length of 7.
    const char* text = p + blanks + digits + 1;
    int present = 0;
    // Looks for the terminator character by character, so a count that is too large cannot lead
    // the copy past the end of the text.
    while (present < count && text[present] != '\0')
        ++present;
    if (present < count) {
        // The count runs past the text: take nothing, and let the next field start at the end.
        status = -1;
        length = blanks + digits + 1 + present;
        return nullptr;
    }
    hollerithBuffer().assign(text, count);
    length = blanks + digits + 1 + count;
    status = 0;
    return hollerithBuffer().c_str();
}

const char* SgIges::nextParameterPointer(const char* p, int length)
{
    const char* end = p + length;
    // Stays on the terminator at the end, so further reads give empty fields; elsewhere it skips
    // one delimiter. In "12,7" a length of 2 leads to the 7.
    return *end == '\0' ? end : end + 1;
}

void SgIges::interrupter(int (*test)())
{
    stop_test = test;
}

int SgIges::isInterrupt()
{
    return stop_test ? stop_test() : 0;
}

int SgIges::msgStart(int sequence)
{
    if (const char* code = c3TypeNmae(sequence))
        std::printf("STA %s %d\n", code, sequence);
    std::fflush(stdout);
    return 0;
}

int SgIges::msgEnd(int sequence, int result)
{
    if (const char* code = c3TypeNmae(sequence))
        std::printf("END %s %d %d\n", code, sequence, result);
    std::fflush(stdout);
    return 0;
}

const char* igesTypeCode(int type, int form)
{
    switch (type) {
    case 100:
        return "ARC";
    case 104:
        return "ELL";
    case 106:
        return "POL";
    case 108:
        return "PLN";
    case 110:
        return "LIN";
    case 112:
    case 126:
        return "CRV";
    case 114:
    case 118:
    case 120:
    case 122:
    case 128:
    case 140:
        return "PAS";
    case 116:
        return "POI";
    case 144:
        return "TRS";
    default:
        break;
    }
    // Other types are shown by number, padded to three places: type 402 form 7 gives "402(7)". The
    // pointer lasts until the next such call.
    static std::string buffer;
    buffer = std::to_string(type);
    buffer.insert(0, buffer.size() < 3 ? 3 - buffer.size() : 0, ' ');
    buffer += "(" + std::to_string(form) + ")";
    return buffer.c_str();
}

const char* SgIges::c3TypeNmae(int sequence)
{
    const Directory* entry = Directory::getDirectory(sequence);
    // Null for type 102 or an unknown sequence makes msgStart() and msgEnd() print no line.
    if (!entry || entry->entityType() == 102)
        return nullptr;
    return igesTypeCode(entry->entityType(), entry->formNo());
}

bool SgIges::isTranslateTarget(const Directory* entry, int mode)
{
    if (!entry)
        return false;
    // Mode 0 takes independent entries only; the other modes leave dependence unchecked.
    if (mode == 0 && !entry->isNoDependent())
        return false;
    const int type = entry->entityType();
    if (type == 124 || type == 142)
        return false;
    if (!entry->isGeometry()) {
        const bool group = type == 402 && (entry->formNo() == 7 || entry->formNo() == 16);
        if (!group)
            return false;
        // In mode 2 a group must pass the selection, and with no selection set the test gives 0,
        // so the group is left out. In other modes a group is taken whatever the selection says.
        return mode == 2 ? selectionTest(entry->sequenceNo()) != 0 : true;
    }
    // The kind is checked first because selectionTest() gives 0 when nothing is selected, which
    // would reject all geometry.
    if (selection.kind != 0)
        return selectionTest(entry->sequenceNo()) != 0;
    return true;
}

int SgIges::selectionTest(int sequence)
{
    if (selection.kind == 0)
        return 0;
    bool listed = false;
    for (int s : selection.list)
        if (s == sequence)
            listed = true;
    if (!listed) {
        // Ranges include their limit and add to the list: a sequence counts as listed when either
        // one holds it.
        if (selection.rangeKind == 1)
            listed = sequence <= selection.limit;
        else if (selection.rangeKind == 2)
            listed = sequence >= selection.limit;
    }
    // Specified entries pass when listed, omitted ones when not: with 5 omitted, 5 gives 0 and 7
    // gives 1.
    return (selection.kind == 2) == listed ? 1 : 0;
}

namespace {

void selectOne(int kind, int sequence)
{
    // Single sequences of the two kinds cannot be mixed; the kind already in force stays until
    // clearSelection().
    if (selection.kind != 0 && selection.kind != kind) {
        std::printf("PROGRAM ERROR\n");
        return;
    }
    selection.kind = kind;
    selection.list.push_back(sequence);
}

void selectRange(int kind, int rangeKind, int limit)
{
    selection.kind = kind;
    // There is room for one range, so a later call replaces the earlier one, while sequences in
    // the list stay.
    selection.rangeKind = rangeKind;
    selection.limit = limit;
}

} // namespace

void SgIges::omittedDirectory(int sequence)
{
    selectOne(1, sequence);
}

void SgIges::specifiedDirectory(int sequence)
{
    selectOne(2, sequence);
}

void SgIges::omittedDirectoryFromStart(int limit)
{
    selectRange(1, 1, limit);
}

void SgIges::omittedDirectoryToEnd(int limit)
{
    selectRange(1, 2, limit);
}

void SgIges::specifiedDirectoryFromStart(int limit)
{
    selectRange(2, 1, limit);
}

void SgIges::specifiedDirectoryToEnd(int limit)
{
    selectRange(2, 2, limit);
}

void SgIges::clearSelection()
{
    selection = Selection{};
}

void SgIges::visibleAlwaysTrue(int on)
{
    visible_always_true = on;
}

void SgIges::resetFileState()
{
    file_begin_ptr = file_end_ptr = terminate_section_ptr = nullptr;
    record_terimator1 = record_terimator2 = 0;
    record_terimator_size = 0;
    start_section_count = global_section_count = 0;
    directory_section_count = parameter_section_count = 0;
    // The table points into the text of the file, so it must not outlive the pointers reset above.
    rec_index_table.clear();
    rec_index_table_size = 0;
    // Back to the defaults, so that delimiters set for one file do not split the fields of the
    // next. The selection and the interrupt test are kept across files.
    delim_parameter = ',';
    delim_record = ';';
    global_parsed = 0;
    iges_subset = 0;
    jama_is_version = "";
}
