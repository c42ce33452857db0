// Raw print jobs for the output side.
#include "app/output/CPrintSpool.h"

#include "platform/RawPrintJob.h"

namespace {

constexpr const char* kDefaultDocumentName = "OutputData";

} // namespace

int CPrintSpool::Open(const char* documentName)
{
    if (m_strPrinterName.empty()) {
        m_strPrinterName = platform::defaultPrinterQueue();
        if (m_strPrinterName.empty())
            return 0;
    }
    return m_job.begin(m_strPrinterName, documentName != nullptr ? documentName : kDefaultDocumentName) ? 1 : 0;
}

int CPrintSpool::Write(std::string_view text)
{
    if (text.empty())
        return 1;
    // Without a job the bytes would go nowhere: that is no success.
    return m_job.isOpen() && m_job.write(text) ? 1 : 0;
}

int CPrintSpool::Close()
{
    if (!m_job.isOpen())
        return 1;
    return m_job.finish() ? 1 : 0;
}

void CPrintSpool::Abort()
{
    m_job.cancel();
}
