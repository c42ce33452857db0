// Groups (402): the group without back pointers (form 7) and the planar group (form 16), whose
// members the importer translates one by one.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

class IgGroup : public IgEntity {
public:
    explicit IgGroup(Directory* entry);
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }

    int numberOfMember() const { return number_of_member; }
    const UtIntArray& getGroupMemberSeq() const { return members; }
    /// The entity of member i when it is to be translated, else null.
    IgEntity* getTranslateEntity(int i);
    /// The matrix the group applies to its members; none in the base.
    virtual double* applyGroupMatrix();

    static int last_error;

protected:
    /// Reads the member pointers that N claims; 2004 when there are none, or fewer than N.
    int readMembers(class ParameterReader& in, int claimed);

    int number_of_member = 0;
    UtIntArray members;
};

class IgGroupWithoutBackPointer : public IgGroup {
public:
    explicit IgGroupWithoutBackPointer(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
};

class IgGroupPlanar : public IgGroup {
public:
    explicit IgGroupPlanar(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    int numberOfMatrics() const { return number_of_matrices; }
    int transformMatrics() const { return matrix_pointer; }
    /// The matrix of the group's matrix pointer, or null.
    double* applyGroupMatrix() override;

    int number_of_matrices = 0;
    int matrix_pointer = 0;
};
