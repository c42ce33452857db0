// Padded texts of the milling records.
#include "kernel/milling/PaddedText.h"

#include "kernel/model/PrFile.h"
#include "kernel/values/SpString.h"

#include <cstdint>
#include <string>

namespace kq {

void putPaddedText(platform::ByteWriter& w, const SpString& text)
{
    // For a text of 3 characters n is 4 with one zero byte; for 4 characters it is 8 with four.
    const int n = text.saveSize();
    const int length = text.length() > 0 ? text.length() : 0;
    w.i32(n);
    if (length > 0)
        w.bytes(text.data, static_cast<std::size_t>(length));
    w.zeros(static_cast<std::size_t>(n - length));
}

bool readPaddedText(PrFile* file, SpString& text, long long limit, int& used)
{
    std::int32_t n = 0;
    if (limit < 4 || !file->readInt(n))
        return false;
    // Checked before the buffer is made, so a damaged count cannot ask for a huge allocation; the
    // 4 is the count word already read.
    if (n < 0 || n > limit - 4 || n > file->left())
        return false;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (file->read(n, bytes.data()) != n)
        return false;
    // Assigning through c_str() drops the padding.
    text = bytes.c_str();
    used = 4 + n;
    return true;
}

} // namespace kq
