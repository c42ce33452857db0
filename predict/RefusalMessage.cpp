// Messages naming where and why a command file was refused.
#include "predict/RefusalMessage.h"

namespace predict {

namespace {

// A quote longer than this would bury the reason behind it (a line of digits, a binary file).
constexpr std::size_t kLongestQuote = 60;

bool endsCommand(int c)
{
    return c <= ' ' || c == ';' || c == '(' || c == ')';
}

bool continuesNumber(int c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// The 1-based number of the line that holds byte `offset`; leaves the file at `offset` (or at its
// end when it is shorter).
std::uint64_t lineAt(std::FILE* file, std::uint64_t offset)
{
    std::clearerr(file);
    std::rewind(file);
    std::uint64_t line = 1;
    char buffer[1 << 16];
    while (offset > 0) {
        const std::size_t want = offset < sizeof buffer ? static_cast<std::size_t>(offset) : sizeof buffer;
        const std::size_t got = std::fread(buffer, 1, want, file);
        for (std::size_t i = 0; i < got; ++i)
            line += buffer[i] == '\n' ? 1 : 0;
        if (got < want)
            break;
        offset -= got;
    }
    return line;
}

std::string place(std::FILE* file, const std::string& path, std::uint64_t offset)
{
    return "line " + std::to_string(lineAt(file, offset)) + " of \"" + path + "\"";
}

// Appends `c` with control characters (line ends read inside a parameter list) as blanks, and
// runs of blanks as one.
void appendShown(std::string& text, int c)
{
    if (c < ' ' || c == 0x7F)
        c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' '))
        return;
    text += static_cast<char>(c);
}

} // namespace

std::string DescribeRefusal(std::FILE* file, const std::string& path, const CQCL1Plus::Refusal& refusal, int errorCode,
                            std::uint64_t stoppedAt)
{
    std::string text = place(file, path, refusal.offset);
    // The quote runs over what the interpreter read, then on to the end of the command or the
    // number (so "1." of a number without address, not "1"), or to the end of the block's line.
    std::string quote;
    bool cut = false;
    for (std::uint64_t at = refusal.offset;; ++at) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        if (refusal.wholeBlock) {
            if (c == '\n')
                break;
        } else if (at > refusal.offset && at >= stoppedAt) {
            if (refusal.ncWord ? !continuesNumber(c) : endsCommand(c))
                break;
        }
        if (quote.size() >= kLongestQuote) {
            cut = true;
            break;
        }
        appendShown(quote, c);
    }
    while (!quote.empty() && quote.back() == ' ')
        quote.pop_back();
    // A cut inside a multi-byte character would leave half of it.
    if (cut) {
        while (!quote.empty() && (static_cast<unsigned char>(quote.back()) & 0xC0) == 0x80)
            quote.pop_back();
        if (!quote.empty() && (static_cast<unsigned char>(quote.back()) & 0xC0) == 0xC0)
            quote.pop_back();
        quote += "...";
    }
    // What other programs' files often hold: say what the machine makes of it.
    const char* reason = refusal.reason != nullptr ? refusal.reason : CQCL1Plus::ErrorMeaning(errorCode);
    const char* hint = nullptr;
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (refusal.offset == 0 && quote.rfind(kByteOrderMark, 0) == 0) {
        quote.erase(0, 3);
        reason = "the file begins with a byte order mark (EF BB BF), which the machine reads as a command";
    } else if (!refusal.ncWord && quote.rfind('%', 0) == 0) {
        hint = "a '%' starts NC code only as the first character of the file, and after anything else the file "
               "is read as QCL-1";
    } else if (refusal.afterSemicolon) {
        hint = "the machine reads the text after a ';' as NC words: comments go in parentheses";
    }
    const char* what = refusal.wholeBlock ? "the block" : (refusal.ncWord ? "the word" : "the command");
    text += ": ";
    text += what;
    text += quote.empty() ? " at the end of the file" : " \"" + quote + "\"";
    text += " is refused: ";
    text += reason;
    if (hint != nullptr) {
        text += " (";
        text += hint;
        text += ")";
    }
    return text;
}

std::string DescribeUnclosedComment(std::FILE* file, const std::string& path, std::uint64_t offset)
{
    return place(file, path, offset) + ": the comment opened here is never closed";
}

} // namespace predict
