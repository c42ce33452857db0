/*
 * Every write passes through orThrow, so a false result never reaches the caller. The && tests
 * m_pClFile first: a null writer is not called and ends in the same InvCamExceptionCLFile as a
 * write that returned false.
 */
#include "core/engine/InvCamCLFile.h"

#include "core/engine/InvCamException.h"
#include "core/engine/IofClFile.h"

namespace {
// Returns true only so that each method can forward it as its own result.
bool orThrow(bool written)
{
    if (!written)
        throw InvCamExceptionCLFile();
    return true;
}
} // namespace

bool InvCamCLFile::WriteMove(int kind, const IofPoint3d& p)
{
    // With a null m_pClFile the right side is skipped, orThrow gets false and the exception goes
    // out.
    return orThrow(m_pClFile && m_pClFile->WriteMove(kind, p));
}

bool InvCamCLFile::WriteFeed(int mode, double feed)
{
    return orThrow(m_pClFile && m_pClFile->WriteFeed(mode, feed));
}

bool InvCamCLFile::WriteCode410(int flag, int count)
{
    return orThrow(m_pClFile && m_pClFile->WriteCode410(flag, count));
}

bool InvCamCLFile::WritePoint(int index, const IofPoint3d& p)
{
    return orThrow(m_pClFile && m_pClFile->WritePoint(index, p));
}

bool InvCamCLFile::WriteMode400(int code)
{
    return orThrow(m_pClFile && m_pClFile->WriteMode400(code));
}
bool InvCamCLFile::WriteMode450(int code)
{
    return orThrow(m_pClFile && m_pClFile->WriteMode450(code));
}
bool InvCamCLFile::WriteMode500(int code)
{
    return orThrow(m_pClFile && m_pClFile->WriteMode500(code));
}
bool InvCamCLFile::WriteMode550(int code)
{
    return orThrow(m_pClFile && m_pClFile->WriteMode550(code));
}

bool InvCamCLFile::WriteValue600(int index, double value)
{
    return orThrow(m_pClFile && m_pClFile->WriteValue600(index, value));
}
