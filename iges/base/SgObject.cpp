// Reference counting of the object root.
#include "iges/base/SgObject.h"

int SgObject::getLastError() const
{
    return 0;
}

SgObject::~SgObject() = default;

const SgObject* SgObject::ref() const
{
    ++reference_count;
    return this;
}

// A new object that nobody has referenced is destroyed by the first call, its count being 0
// already.
void SgObject::unref() const
{
    if (reference_count > 0)
        --reference_count;
    if (reference_count == 0)
        delete this;
}
