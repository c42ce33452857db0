// A scoped reference on a kernel object: taken on construction, released on destruction.
#pragma once

#include "kernel/model/PmObject.h"

struct GtHold {
    PmObject* o;
    explicit GtHold(PmObject* object) : o(object)
    {
        if (o != nullptr)
            o->ref();
    }
    ~GtHold()
    {
        if (o != nullptr)
            o->unref();
    }
    GtHold(const GtHold&) = delete;
    GtHold& operator=(const GtHold&) = delete;
};
