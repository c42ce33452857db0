// The transformation matrix entity (124). An entity's complete transformation is its matrix
// followed by the matrices its directory entry chains to; composed matrices are cached for the
// process, so the pointers handed out stay valid.
#pragma once

#include "iges/entities/IgEntity.h"

struct IgMatrixCache {
    int sequence = 0;
    IgMatrixCache* next = nullptr;
    double matrix[16] = {};
};

class IgMatrix : public IgEntity {
public:
    explicit IgMatrix(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }

    int getParameters() override;
    /// The composed matrix of this entity (a new cache entry).
    double* getMatrix() override;
    /// The composed matrix of the matrix entity with this DE sequence number; null when it
    /// cannot be made or its chain returns to itself (last error 2004).
    static double* getApplyMatrix(int sequence);

    /// A new file is parsed: cached matrices of the old one are no longer found (their
    /// entries stay allocated, so pointers handed out remain valid).
    static void forgetCachedMatrices();

    static IgMatrixCache* cache_root;
    static int last_error;

protected:
    IgMatrixCache* createConcatedMatrix();
    /// m becomes m times this matrix, then the parent's concat continues; false on a cycle.
    bool concat(double* m);

private:
    double matrix[16];
};
