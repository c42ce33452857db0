// Transformation matrices and their cache.
#include "iges/entities/IgMatrix.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

#include <cstring>
#include <unordered_map>

IgMatrixCache* IgMatrix::cache_root = nullptr;
int IgMatrix::last_error = 0;

namespace {

// Finds cache entries by sequence number; the list itself keeps the order of creation.
std::unordered_map<int, IgMatrixCache*>& cacheIndex()
{
    static std::unordered_map<int, IgMatrixCache*> index;
    return index;
}

} // namespace

IgMatrix::IgMatrix(Directory* entry) : IgEntity(entry)
{
    igespm::pm_matrix__identity(matrix);
}

IgEntity* IgMatrix::craeteInstance(Directory* entry)
{
    return new IgMatrix(entry);
}

int IgMatrix::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(124)) {
        last_error = 2004;
        return 2004;
    }
    double r[3][3], t[3];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            r[row][col] = in.real();
        t[row] = in.real();
    }
    // Row vectors: (x, y, z, 1) M = R (x, y, z) + T, so M's rows are R's columns, then T.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix[i * 4 + j] = r[j][i];
        matrix[i * 4 + 3] = 0.0;
        matrix[12 + i] = t[i];
    }
    matrix[15] = 1.0;
    return 0;
}

double* IgMatrix::getMatrix()
{
    IgMatrixCache* entry = createConcatedMatrix();
    return entry ? entry->matrix : nullptr;
}

double* IgMatrix::getApplyMatrix(int sequence)
{
    if (auto it = cacheIndex().find(sequence); it != cacheIndex().end())
        return it->second->matrix;
    IgEntity* entity = createInstanceFromDirectorySequence(sequence);
    if (!entity)
        return nullptr;
    entity->ref();
    double* m = entity->entityType() == 124 ? entity->getMatrix() : nullptr;
    entity->unref();
    return m;
}

void IgMatrix::forgetCachedMatrices()
{
    cacheIndex().clear();
}

IgMatrixCache* IgMatrix::createConcatedMatrix()
{
    double composed[16];
    igespm::pm_matrix__identity(composed);
    if (!concat(composed)) {
        last_error = 2004;
        return nullptr;
    }
    auto* entry = new IgMatrixCache();
    entry->sequence = directorySequenceNumber();
    std::memcpy(entry->matrix, composed, sizeof composed);
    entry->next = cache_root;
    cache_root = entry;
    cacheIndex()[entry->sequence] = entry;
    return entry;
}

bool IgMatrix::concat(double* m)
{
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return false;
    igespm::pm_matrix__multiply(m, 4, 4, matrix, 4, m);
    const int parent = directory() ? directory()->transformationMatrixNo() : 0;
    if (parent == 0)
        return true;
    IgEntity* entity = createInstanceFromDirectorySequence(parent);
    if (!entity)
        return true;
    entity->ref();
    bool ok = true;
    if (entity->entityType() == 124)
        ok = static_cast<IgMatrix*>(entity)->concat(m);
    entity->unref();
    return ok;
}
