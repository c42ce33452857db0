// Groups.
#include "iges/entities/IgGroup.h"

#include "iges/entities/IgMatrix.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

int IgGroup::last_error = 0;

IgGroup::IgGroup(Directory* entry) : IgEntity(entry) { }

double* IgGroup::applyGroupMatrix()
{
    return nullptr;
}

int IgGroup::readMembers(ParameterReader& in, int claimed)
{
    bool capped = false;
    number_of_member = in.checkedCount(claimed, 1, capped);
    in.integers(members, number_of_member);
    if (capped || number_of_member == 0) {
        last_error = 2004;
        return 2004;
    }
    return 0;
}

IgEntity* IgGroup::getTranslateEntity(int i)
{
    if (i < 0 || i >= number_of_member)
        return nullptr;
    const Directory* member = Directory::getDirectory(members[i]);
    if (!member)
        return nullptr;
    if (!isTranslateTarget(directory(), 2) && !isTranslateTarget(member, 1))
        return nullptr;
    return member->createEntity();
}

IgGroupWithoutBackPointer::IgGroupWithoutBackPointer(Directory* entry) : IgGroup(entry) { }

IgEntity* IgGroupWithoutBackPointer::craeteInstance(Directory* entry)
{
    return new IgGroupWithoutBackPointer(entry);
}

int IgGroupWithoutBackPointer::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(402)) {
        last_error = 2004;
        return 2004;
    }
    const int claimed = in.integer();
    return readMembers(in, claimed);
}

IgGroupPlanar::IgGroupPlanar(Directory* entry) : IgGroup(entry) { }

IgEntity* IgGroupPlanar::craeteInstance(Directory* entry)
{
    return new IgGroupPlanar(entry);
}

int IgGroupPlanar::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(402)) {
        last_error = 2004;
        return 2004;
    }
    number_of_matrices = in.integer();
    // The member count comes before the matrix pointer.
    const int claimed = in.integer();
    matrix_pointer = in.integer();
    return readMembers(in, claimed);
}

double* IgGroupPlanar::applyGroupMatrix()
{
    return matrix_pointer == 0 ? nullptr : IgMatrix::getApplyMatrix(matrix_pointer);
}
