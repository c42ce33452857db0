// Reading and parsing the IGES file, and the translation loop.
#include "iges/file/SgIgesFile.h"

#include "core/TAVCAMCommon.h"
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgMatrix.h"
#include "iges/entities/IgSurfaceOfRevolution.h"
#include "iges/file/Directory.h"
#include "iges/file/SgResult.h"
#include "iges/file/UtIntegerMap.h"
#include "platform/TextCodec.h"

#include <cstring>
#include <string>

namespace {

constexpr int kColumns = 80;
constexpr int kGlobalColumns = 72;
constexpr int kProgressMax = 90;

bool highBit(char c)
{
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// Text read from the file as the rest of the system keeps it (UTF-8; CP932 decoded).
UtString fileText(const char* text)
{
    if (!text)
        return UtString();
    return UtString(platform::decodeFileText(text).c_str());
}

} // namespace

SgIgesFile::SgIgesFile() : map_file(std::make_unique<UtMapFile>())
{
    IgEntity::initializeFactory();
}

SgIgesFile::~SgIgesFile() = default;

int SgIgesFile::targetFile(const char* path)
{
    resetFileState();
    Directory::clearTable();
    IgMatrix::forgetCachedMatrices();
    if (map_file->open(path) != 0 || map_file->size() == 0) {
        map_file->close();
        return 4;
    }
    const char* begin = map_file->address();
    const long long size = map_file->size();
    file_begin_ptr = begin;
    file_end_ptr = begin + size;
    // The format shows at offset 80, right after the first record.
    if (size <= kColumns)
        return 14;
    const char c = begin[kColumns];
    const char after = size > kColumns + 1 ? begin[kColumns + 1] : '\0';
    if (c == '\n') {
        record_terimator1 = record_terimator2 = '\n';
        record_terimator_size = 1;
        if (highBit(after))
            return 14;
    } else if (c == '\r' && after == '\n') {
        record_terimator1 = '\r';
        record_terimator2 = '\n';
        record_terimator_size = 2;
    } else if (c == '\r') {
        record_terimator1 = record_terimator2 = '\r';
        record_terimator_size = 1;
        if (highBit(after))
            return 14;
    } else {
        if (highBit(c))
            return 14;
        record_terimator1 = record_terimator2 = 0;
        record_terimator_size = 0;
    }
    if (record_terimator_size > 0) {
        // Trailing line ends (empty lines too) and the last record's own line end.
        while (file_end_ptr - file_begin_ptr >= record_terimator_size &&
               *(file_end_ptr - record_terimator_size) == record_terimator1)
            file_end_ptr -= record_terimator_size;
    }
    return 0;
}

int SgIgesFile::parse()
{
    if (!file_begin_ptr)
        return 13;
    if (int result = preParse(); result != 0)
        return result;
    parseStartSection();
    if (int result = parseGlobalSection(); result != 0)
        return result;
    ParseBenderConfiguration();
    return Directory::tableSetup();
}

int SgIgesFile::preParse()
{
    rec_index_table.clear();
    rec_index_table_size = 0;
    const long long length = file_end_ptr - file_begin_ptr;
    if (length < kColumns)
        return 13;
    const char* t =
        length >= kColumns + record_terimator_size ? file_end_ptr - kColumns - record_terimator_size : file_begin_ptr;
    if (record_terimator_size > 0 && *t == record_terimator1)
        t += record_terimator_size;
    if (t + kColumns > file_end_ptr || !isTerminateSection(t))
        return 13;
    terminate_section_ptr = t;
    start_section_count = getRecordCount(0);
    global_section_count = getRecordCount(1);
    directory_section_count = getRecordCount(2);
    parameter_section_count = getRecordCount(3);
    if (start_section_count < 0 || global_section_count < 1 || directory_section_count < 1 ||
        parameter_section_count < 0)
        return 15;
    // Every record takes at least 80 bytes: counts the file cannot hold are not believed.
    const long long records = static_cast<long long>(start_section_count) + global_section_count +
                              directory_section_count + parameter_section_count + terminate_section_count;
    if (records * kColumns > length + record_terimator_size)
        return 15;
    rec_index_table_size = static_cast<int>(records);
    rec_index_table.reserve(rec_index_table_size);
    const char* record = file_begin_ptr;
    while (record < file_end_ptr && static_cast<int>(rec_index_table.size()) < rec_index_table_size) {
        rec_index_table.push_back(record);
        if (record_terimator_size == 0) {
            record += kColumns;
            continue;
        }
        const char* search = record + kColumns + record_terimator_size - 1;
        while (search < file_end_ptr && *search != record_terimator2)
            ++search;
        if (search >= file_end_ptr)
            break;
        record = search + 1;
    }
    return 0;
}

int SgIgesFile::parseStartSection()
{
    static constexpr char kSubset[] = "JAMA-IS VERSION  ";
    const char* first = startrRecordPtr(1);
    if (first && isStartSection(first) && std::strncmp(first, kSubset, 17) == 0) {
        iges_subset = 1;
        int n = 0;
        while (17 + n < 72 && first[17 + n] != ' ')
            ++n;
        jama_is_version = UtString(first + 17, n);
    }
    return 0;
}

int SgIgesFile::parseGlobalSection()
{
    std::string text;
    for (int i = 1; i <= global_section_count; ++i) {
        const char* record = globalRecordPtr(i);
        if (!record)
            return -1;
        // A two-byte character whose second byte falls into column 73 stays whole.
        for (int col = 0; col < kGlobalColumns;) {
            const char c = record[col];
            if (highBit(c) && highBit(record[col + 1])) {
                text += c;
                text += record[col + 1];
                col += 2;
            } else {
                text += c;
                ++col;
            }
        }
    }
    // Margin, so the delimiter detection below may look a few characters ahead.
    text.append(8, '\0');
    const char* p = text.c_str();
    std::size_t pos = 0;
    if (p[0] == '1') {
        delim_parameter = p[2];
        pos = 4;
    } else {
        delim_parameter = ',';
        pos = 1;
    }
    if (p[pos] == '1') {
        delim_record = p[pos + 2];
        pos += 4;
    } else {
        delim_record = ';';
        pos += 1;
    }
    if (delim_parameter == '\0' || delim_record == '\0') {
        delim_parameter = ',';
        delim_record = ';';
        return -1;
    }
    global_cursor = p + std::min(pos, text.size() - 8);
    auto str = [&](UtString& out) {
        int length = 0, status = 0;
        const char* value = getHollerithParameter(global_cursor, length, status);
        if (!value) {
            int rest = 0;
            getDelimitedParameter(global_cursor, rest);
            length = std::max(length, rest);
        }
        out = fileText(value);
        global_cursor = nextParameterPointer(global_cursor, length);
    };
    auto integer = [&](int& out) {
        int length = 0, status = 0;
        out = getIntegerParameter(global_cursor, length, status);
        global_cursor = nextParameterPointer(global_cursor, length);
    };
    auto real = [&](double& out) {
        int length = 0, status = 0;
        out = getDoubleParameter(global_cursor, length, status);
        global_cursor = nextParameterPointer(global_cursor, length);
    };
    str(product_id_sender);
    str(file_name);
    str(system_id);
    str(processer_version);
    integer(integer_size);
    integer(magnitude_signle_prec);
    integer(significance_signle_prec);
    integer(magnitude_double_prec);
    integer(significance_double_prec);
    str(producst_id_receiver);
    real(model_space_scale);
    integer(unit_flag);
    str(units);
    integer(max_number_of_line_width);
    integer(width_of_max_line_weight);
    str(date_of_generation);
    real(resolution);
    real(approx_coord_value);
    str(name_of_author);
    str(orgnization);
    integer(version);
    integer(drafting_standard);
    str(date_of_model_created);
    global_cursor = nullptr;
    global_parsed = 1;
    return 0;
}

void SgIgesFile::ParseBenderConfiguration()
{
    const std::string id = system_id.c_str();
    auto startsWith = [&](const char* prefix) { return id.rfind(prefix, 0) == 0; };
    IgEntity::srev_uw_swap = 0;
    IgEntity::srev_trim_curve_uw_swap = 0;
    IgEntity::srev_uw_direction = 0;
    IgEntity::srev_base_line_is_unit = 0;
    IgSurfaceOfRevolution::shrink_surface = 1;
    if (startsWith("SolidWorks") || startsWith("HELIX") || startsWith("Unigraphics")) {
        IgEntity::srev_uw_swap = 0;
        IgEntity::srev_uw_direction = 1;
    } else if (startsWith("Nihon UNISYS")) {
        IgEntity::srev_uw_swap = 0;
        IgEntity::srev_trim_curve_uw_swap = 1;
        IgEntity::srev_uw_direction = 0;
        IgEntity::srev_base_line_is_unit = 1;
    } else if (startsWith("THINKDESIGN")) {
        IgEntity::srev_uw_swap = 0;
        IgEntity::srev_uw_direction = 1;
        IgEntity::srev_base_line_is_unit = 1;
    } else {
        IgEntity::srev_uw_direction = 1;
        IgSurfaceOfRevolution::shrink_surface = 0;
    }
}

int SgIgesFile::translate(int from, int to)
{
    const int n = Directory::numberOfDirectory();
    int counter = 0;
    IgEntity::startTranslationPass();
    SgResult::startTranslateAllEntity();
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0)
            TAVCAMCommon::WriteProgressRatio(static_cast<int>(static_cast<double>(kProgressMax) / n * i));
        const Directory* entry = Directory::getDirectoryTable(i);
        if (!isTranslateTarget(entry, 0))
            continue;
        ++counter;
        if (counter < from)
            continue;
        if (to > 0 && counter > to)
            break;
        const int sequence = entry->sequenceNo();
        msgStart(sequence);
        IgEntity* entity = entry->createEntity();
        if (isInterrupt()) {
            if (entity) {
                entity->ref();
                entity->unref();
            }
            break;
        }
        if (entity) {
            entity->ref();
            const int result = entity->translate(nullptr);
            msgEnd(sequence, result);
            entity->unref();
        } else {
            msgEnd(sequence, Directory::getLastErrorStatic());
        }
    }
    return 0;
}

namespace {

int loadMap(UtIntegerMap*& map, const char* fileName, const char* fallback)
{
    if (!map)
        map = new UtIntegerMap();
    if (map->readMapFile(fileName ? fileName : fallback) != 0) {
        delete map;
        map = nullptr;
        return -1;
    }
    return 0;
}

} // namespace

int SgIgesFile::layerMapFile(const char* fileName)
{
    return loadMap(layer_map, fileName, "./layerMap");
}

int SgIgesFile::colorMapFile(const char* fileName)
{
    return loadMap(color_map, fileName, "./colorMap");
}
