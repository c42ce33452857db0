// Texts inside the milling records: a byte count N, then the text and 1 to 4 zero bytes, N
// being the text length plus 1 rounded up to a multiple of 4.
#pragma once

#include "platform/ByteWriter.h"

class PrFile;
class SpString;

namespace kq {

/// Appends N and the padded bytes of text.
void putPaddedText(platform::ByteWriter& w, const SpString& text);
/// Reads N and N bytes, keeping the text up to its first zero byte. False (text untouched)
/// when N is negative or more bytes than `limit` or than the file holds; `used` receives the
/// bytes consumed (4 + N) on success.
bool readPaddedText(PrFile* file, SpString& text, long long limit, int& used);

} // namespace kq
