// What the translator files share: recording an error with the entity, holding kernel objects
// for a scope, and translating one member of a composite entity inside its log brackets.
#pragma once

#include "iges/entities/IgEntity.h"
#include "iges/file/SgResult.h"

namespace igestranslate {

/// Records a translator error with the entity being translated and returns it.
inline int fail(int code)
{
    SgResult::faitalError(code);
    return code;
}

/// The entity's own last error, or the fallback when it has none, recorded.
inline int failWithEntityError(IgEntity* entity, int fallback)
{
    const int code = entity->getLastError();
    return fail(code != 0 ? code : fallback);
}

/// Holds a kernel object for a scope: the kernel's new objects start at count 0.
template <typename T>
struct KernelHeld {
    T* object;
    explicit KernelHeld(T* o) : object(o)
    {
        if (object)
            object->ref();
    }
    ~KernelHeld()
    {
        if (object)
            object->unref();
    }
    KernelHeld(const KernelHeld&) = delete;
    KernelHeld& operator=(const KernelHeld&) = delete;
};

/// Translates a member (taking it over) with the log lines around it; its result.
inline int translateMember(IgEntity* member, int sequence, double* matrix)
{
    SgHeld<IgEntity> held(member);
    SgIges::msgStart(sequence);
    const int result = member->translate(matrix);
    SgIges::msgEnd(sequence, result);
    return result;
}

} // namespace igestranslate
