// Base object of the engine and kernel: logging only goes through an attached, open log.
#include "core/engine/IofObject.h"

#include "core/engine/IofLogFile.h"

#include <cstdio>
#include <mutex>

namespace {

// Kernel calls that share their work out to threads may write their failure lines from any of
// them: one write at a time keeps the stream whole (a line may then take another's words
// between its pieces).
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

void IofWriteLogDouble(std::ostream& os, double value)
{
    char buf[64];
    // "%#.6g" is formatted in the C locale by the C library as long as nobody switched the
    // global locale, which this system never does.
    std::snprintf(buf, sizeof buf, "%#.6g", value);
    os << buf;
}

bool IofObject::LogFile::IsOpen() const
{
    return m_pLog && m_pLog->IsOpen();
}

void IofObject::LogFile::Flush() const
{
    if (!IsOpen())
        return;
    const std::lock_guard<std::mutex> lock(logMutex());
    m_pLog->Stream().flush();
}

const IofObject::LogFile& IofObject::LogFile::operator<<(const char* text) const
{
    if (IsOpen()) {
        const std::lock_guard<std::mutex> lock(logMutex());
        m_pLog->Stream() << text;
    }
    return *this;
}

const IofObject::LogFile& IofObject::LogFile::operator<<(int value) const
{
    if (IsOpen()) {
        const std::lock_guard<std::mutex> lock(logMutex());
        m_pLog->Stream() << value;
    }
    return *this;
}

const IofObject::LogFile& IofObject::LogFile::operator<<(double value) const
{
    if (IsOpen()) {
        const std::lock_guard<std::mutex> lock(logMutex());
        IofWriteLogDouble(m_pLog->Stream(), value);
    }
    return *this;
}

const IofObject::LogFile& IofObject::LogFile::operator<<(const IofPoint3d& p) const
{
    if (IsOpen()) {
        const std::lock_guard<std::mutex> lock(logMutex());
        std::ostream& os = m_pLog->Stream();
        IofWriteLogDouble(os, p.x);
        os << "  ";
        IofWriteLogDouble(os, p.y);
        os << "  ";
        IofWriteLogDouble(os, p.z);
    }
    return *this;
}

IofObject::IofObject() : m_matrix{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, m_axisX{1, 0, 0}, m_axisY{0, 1, 0}, m_axisZ{0, 0, 1}
{
}

IofObject::~IofObject() = default;

void IofObject::CopyReferences(const IofObject& other)
{
    m_log = other.m_log;
    m_pInfoLog = other.m_pInfoLog;
    m_pClFile = other.m_pClFile;
}
