// One directory entry of the IGES file (two D records), and the table of all entries of the
// parsed file.
#pragma once

#include <map>
#include <string>
#include <vector>

class IgEntity;

class Directory {
public:
    Directory() = default;

    int sequenceNo() const { return sequence_no; }
    int entityType() const { return entity_type; }
    int formNo() const { return form_no; }
    int parameterNo() const { return parameter_data; }
    int numberOfParamater() const { return parameter_line_count; }
    int levelNo() const { return level; }
    int colorNo() const { return color_number; }
    int transformationMatrixNo() const { return transformation_matrix; }
    const char* entityLabel() const { return entity_label; }

    bool isVisible() const { return status[0] == 0; }
    bool isNoDependent() const { return status[1] == 0; }
    bool isPhygicalDependent() const { return status[1] == 1 || status[1] == 3; }
    bool isLogicalDependent() const { return status[1] == 2 || status[1] == 3; }
    bool isGeometry() const { return status[2] == 0 || status[2] == 5; }
    bool isAnnotation() const { return status[2] == 1; }
    bool isDefinition() const { return status[2] == 2; }
    bool isOther() const { return status[2] == 3; }
    bool isLogicalPositional() const { return status[2] == 4; }

    /// Reads the entry starting at D record `number`; -1 when either of its records is missing
    /// or not a D record, else 0.
    int initializeInstance(int number);
    /// A new entity of this entry's class with its parameters read, or null (last error 2005
    /// when no class is registered, 2000 when its parameter records lie outside the P section,
    /// 2002 when one of its numbers is not finite or too large for a double, or when the matrix
    /// that places it was refused so: such an entity is also noted in `refusedNumbers`).
    IgEntity* createEntity() const;
    /// The entries refused since the table was built because a number of theirs was not finite
    /// or too large for a double: sequence number to the first such field as written.
    static const std::map<int, std::string>& refusedNumbers();

    /// Builds the table of the parsed file; 0, or -1 when an entry cannot be read.
    static int tableSetup();
    /// The entry with this DE sequence number, or null.
    static Directory* getDirectory(int sequence);
    static Directory* getDirectoryTable(int index);
    static int numberOfDirectory();
    static int getLastErrorStatic() { return last_error; }
    static void clearTable();

    /// Reads columns [first, first + count) of a record as an integer: blanks give 0 and
    /// result 0, text that does not scan gives 0 and result -1.
    static int getIntegerField(const char* record, int first, int count);
    static const char* getStringField(const char* record, int first, int count);

    static std::vector<Directory> directory_table;
    static int directory_table_size;
    static int get_field_result;
    static int last_error;

private:
    int sequence_no = 0;
    /// The field named for the refused matrix at `pointer` (refused itself or through a matrix
    /// it is composed with), or null when that entry is no refused matrix.
    static const std::string* refusedMatrixField(int pointer);

    int entity_type = 0;
    char entity_label[12] = {};
    int parameter_data = 0;
    int parameter_line_count = 0;
    int line_font_pattern = 0;
    int line_weight_number = 0;
    int color_number = 0;
    int level = 0;
    int view = 0;
    int transformation_matrix = 0;
    int form_no = 0;
    int entity_subscript = 0;
    unsigned char status[4] = {};
};
