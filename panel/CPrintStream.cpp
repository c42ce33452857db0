#include "panel/CPrintStream.h"

bool CPrintSpool::open(const std::string& documentName)
{
    if (!job_.begin(queueName_, documentName.empty() ? "OutputData" : documentName))
        return false;
    queueName_ = job_.queue();
    return true;
}

bool CPrintSpool::close()
{
    // A document the server does not take is withdrawn by finish().
    return !job_.isOpen() || job_.finish();
}

bool CPrintSpool::writeBytes(const char* data, std::size_t length)
{
    if (length == 0)
        return true;
    return job_.write(std::string_view(data, length));
}
