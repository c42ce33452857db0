// Entity statistics of the parsed file: counts by type and form of the top-level entities,
// following the members of groups, printed as an indented tree.
#pragma once

#include "iges/base/SgObject.h"
#include "iges/base/UtString.h"

#include <cstdio>

class SgList;

class SgIgesCount : public SgObject {
public:
    /// The root (type 0, form 0).
    SgIgesCount();
    SgIgesCount(int type, int form);
    ~SgIgesCount() override;

    /// Counts the directory table of the parsed file into this root. Returns 0.
    int countAll();
    /// Prints the tree and the totals to `stream`, and "CUR <total>" on standard output.
    void print(std::FILE* stream);
    int getTotal() const { return total; }
    /// The three-letter code of (type, form), or "%3d(%d)".
    static const char* checkName(int type, int form);

    static int matrix_count;
    static int running_total;

protected:
    SgIgesCount* search(int type, int form);
    static int SelectType(int type, int form, UtString& out);
    void countUp(int sequence);
    void countUp407(int sequence);
    void countUp416(int sequence);
    void printIt(int level, std::FILE* stream);

private:
    SgIgesCount* child(int type, int form);
    void appendChild(SgIgesCount* node);
    void countMembers(int sequence);

    int entity_type = 0;
    int form = 0;
    int count = 0;
    int total = 0;
    SgList* children = nullptr;
};
