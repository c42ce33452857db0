// Link-file reader: lines, tokens, sections, items and plural data of a YLK file.
#include "core/engine/IofLinkFile.h"

#include <cstring>

namespace {

// Reads a link file in layers. ReadLine pulls significant lines straight from the stream buffer,
// ReadCurrentLine makes one the current line, and a cursor then walks it token by token; the
// section, item and plural-data readers are built on these steps. Reading runs forward, so a
// caller finds a section first and then takes its items until a status other than 0 comes back.
// The end-of-file and failure marks are members of the class, and Open resets them together with
// the current line.
constexpr int kLineBufferBytes = kIofLinkFileMaxLine + 1;
// A header's MODEL value of this many characters or more does not fit the caller's path buffer.
constexpr std::size_t kMaxModelValue = 260;

bool isLineSpace(int c)
{
    // Wider than the token separator: a tab is dropped ahead of a line's first character but is an
    // ordinary character inside a token. The line feed counts too, so skipping white space also
    // passes over empty lines.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Cuts the token that starts at or after `cursor`; see IofLinkFile::GetNextToken.
int cutToken(const std::string& line, std::int32_t length, std::int32_t& cursor, std::string& token)
{
    std::int32_t i = cursor < 0 ? 0 : cursor;
    while (i < length && line[static_cast<std::size_t>(i)] == ' ')
        ++i;
    if (i >= length)
        return 1;
    const std::int32_t start = i;
    // A quote switches the run anywhere in a token, so a"b c"d is one token, and an unclosed quote
    // takes everything up to the end of the line.
    bool quoted = false;
    for (; i < length; ++i) {
        const char c = line[static_cast<std::size_t>(i)];
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            break;
    }
    token.assign(line, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    // Steps over the blank that ended the token. In A "b c" D (length 9) the cursor goes 0, 2, 8,
    // 10: it may pass the length, and the next call then returns 1 with token and cursor
    // untouched.
    cursor = i + 1;
    return 0;
}

} // namespace

IofLinkFile::IofLinkFile(const char* path) : m_path(path ? path : "") { }

IofLinkFile::~IofLinkFile()
{
    Close();
}

bool IofLinkFile::Open()
{
    if (m_bOpen) {
        // A seek on a stream in a failed state does nothing, so the state is cleared first.
        m_stream.clear();
        m_stream.seekg(0);
    } else {
        // Binary: line ends are handled here, so CRLF files read like LF ones.
        m_stream.open(m_path, std::ios::in | std::ios::binary);
    }
    m_bOpen = m_stream.is_open() && !m_stream.fail();
    m_bEof = false;
    m_bFailed = false;
    SetCurrentLine(std::string());
    return m_bOpen;
}

void IofLinkFile::Close()
{
    if (m_stream.is_open())
        m_stream.close();
    m_bOpen = false;
    m_bEof = false;
    m_bFailed = false;
}

void IofLinkFile::SetCurrentLine(const std::string& line)
{
    m_line = line;
    // Length and cursor describe m_line and must change together with it, or the token readers
    // would index the wrong text.
    m_length = static_cast<std::int32_t>(m_line.size());
    m_cursor = 0;
}

int IofLinkFile::ReadLine(char* buffer, int size, int& length)
{
    length = 0;
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (!m_bOpen) {
        m_log << "### IofLinkFile::ReadLine : LinkFile not open\n";
        return -1;
    }
    auto fail = [this]() {
        m_bFailed = true;
        m_log << "### IofLinkFile::ReadLine : LinkFile read error\n";
        return -2;
    };
    if (m_bFailed || !buffer || size <= 0)
        return fail();

    // Reading through the buffer sets no state flags on the stream, which is why m_bEof and
    // m_bFailed are needed.
    std::streambuf* in = m_stream.rdbuf();
    const std::size_t limit = static_cast<std::size_t>(size - 1);
    std::string text;
    for (;;) {
        if (m_bEof)
            return 1;
        int c = in->sbumpc();
        while (c != std::char_traits<char>::eof() && isLineSpace(c))
            c = in->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            m_bEof = true;
            return 1;
        }
        text.clear();
        while (c != std::char_traits<char>::eof() && c != '\n') {
            // One character beyond the limit is allowed only for the CR of a CRLF line end.
            if (text.size() > limit)
                return fail();
            text.push_back(static_cast<char>(c));
            c = in->sbumpc();
        }
        // A last line without a line feed is still delivered; the mark makes the next call return
        // 1.
        if (c == std::char_traits<char>::eof())
            m_bEof = true;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // With a size of 256 the limit is 255: 255 characters and a CR pass, 256 characters
        // without one fail here. Comment lines are measured too, as the "#" is looked at
        // afterwards.
        if (text.size() > limit)
            return fail();
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        length = static_cast<int>(text.size());
        if (length > 0 && text[0] != '#')
            return 0;
        length = 0;
        buffer[0] = '\0';
    }
}

int IofLinkFile::GetNextToken(std::string& token)
{
    return cutToken(m_line, m_length, m_cursor, token);
}

int IofLinkFile::GetRestOfLine(std::string& rest)
{
    std::int32_t first = m_cursor < 0 ? 0 : m_cursor;
    while (first < m_length && m_line[static_cast<std::size_t>(first)] == ' ')
        ++first;
    std::int32_t last = m_length - 1;
    while (last >= first && m_line[static_cast<std::size_t>(last)] == ' ')
        --last;
    // Moved even when only blanks were left, so GetNextToken finds nothing more on this line
    // either way.
    m_cursor = m_length;
    if (first >= m_length || last < first)
        return 1;
    rest.assign(m_line, static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
    return 0;
}

int IofLinkFile::ReadCurrentLine()
{
    char buffer[kLineBufferBytes];
    int length = 0;
    const int status = ReadLine(buffer, kLineBufferBytes, length);
    // On any other status the earlier line stays current, with its cursor.
    if (status == 0)
        SetCurrentLine(std::string(buffer, static_cast<std::size_t>(length)));
    return status;
}

void IofLinkFile::AppendAllTokens(std::vector<std::string>& tokens)
{
    // Starts over because the callers have already taken the first token to recognise the line,
    // and it belongs in the list too.
    m_cursor = 0;
    std::string token;
    while (GetNextToken(token) == 0)
        tokens.push_back(token);
}

int IofLinkFile::ReadFirstToken(const char* caller, std::string& first)
{
    for (;;) {
        const int status = ReadCurrentLine();
        if (status == 1)
            return 1;
        // A -1 from ReadLine would come out as -2 here, so the callers test m_bOpen beforehand.
        if (status < 0) {
            m_log << "### IofLinkFile::" << caller << " : error status = -2\n";
            return -2;
        }
        if (GetNextToken(first) == 0)
            return 0;
    }
}

int IofLinkFile::SkipSection(const char* name)
{
    if (!m_bOpen) {
        m_log << "### IofLinkFile::SkipSection : LinkFile not open\n";
        return -1;
    }
    // The match is exact, case included: SECTION stops at a line starting with ENDSECTION. The
    // first such line ends the search, whatever blocks were opened on the way.
    const std::string target = std::string("END") + (name ? name : "");
    for (;;) {
        const int status = ReadCurrentLine();
        if (status == 1)
            return 1;
        if (status < 0) {
            m_log << "### IofLinkFile::SkipSection : error status = -2\n";
            return -2;
        }
        std::string first;
        if (GetNextToken(first) == 0 && first == target)
            return 0;
    }
}

int IofLinkFile::ReadNextSection(const char* startWords, std::vector<std::string>& tokens)
{
    if (!m_bOpen) {
        m_log << "### IofLinkFile::ReadNextSection : LinkFile not open\n";
        return -1;
    }
    std::vector<std::string> words;
    {
        // The start words are cut by the same rule as a line, so a quoted run would count as one
        // word, quotes included.
        const std::string text = startWords ? startWords : "";
        std::int32_t cursor = 0;
        std::string word;
        while (cutToken(text, static_cast<std::int32_t>(text.size()), cursor, word) == 0)
            words.push_back(word);
    }
    if (words.empty()) {
        m_log << "### IofLinkFile::ReadNextSection : error status = -2\n";
        return -2;
    }
    for (;;) {
        const int status = ReadCurrentLine();
        if (status == 1)
            return 1;
        if (status < 0) {
            m_log << "### IofLinkFile::ReadNextSection : error status = -3\n";
            return -3;
        }
        std::string first;
        if (GetNextToken(first) != 0)
            continue;
        for (const std::string& word : words) {
            if (first == word) {
                AppendAllTokens(tokens);
                return 0;
            }
        }
    }
}

int IofLinkFile::ReadNextItem(const char* startWord, unsigned char& plural, std::vector<std::string>& tokens)
{
    if (!m_bOpen) {
        m_log << "### IofLinkFile::ReadNextItem : LinkFile not open\n";
        return -1;
    }
    const std::string word = startWord ? startWord : "";
    const std::string endKey = "END" + word;
    // Cleared before reading, so the end of the block or a read error leaves it 0.
    plural = 0;
    std::string first;
    if (const int status = ReadFirstToken("ReadNextItem", first); status != 0)
        return status;
    if (first == endKey)
        return 1;

    // The first token is cut again, since it may itself be PURAL and must then be left out.
    m_cursor = 0;
    bool anyAppended = false;
    std::string token;
    while (GetNextToken(token) == 0) {
        if (token == "PURAL") {
            plural = 1;
            continue;
        }
        tokens.push_back(token);
        // MODEL counts only as the first token kept; a PURAL ahead of it does not matter. The line
        // MODEL my parts/a b gives two tokens, "MODEL" and "my parts/a b".
        if (!anyAppended && word == "HEADER" && token == "MODEL") {
            // A model path may hold blanks: the rest of the line is its value.
            std::string rest;
            if (GetRestOfLine(rest) == 0) {
                // MODEL itself is already in the list when -5 is returned.
                if (rest.size() >= kMaxModelValue) {
                    m_log << "### IofLinkFile::ReadNextItem : error status = -5\n";
                    return -5;
                }
                tokens.push_back(rest);
            }
            break;
        }
        anyAppended = true;
    }
    return 0;
}

int IofLinkFile::ReadNextPluralData(std::vector<std::string>& tokens)
{
    if (!m_bOpen) {
        m_log << "### IofLinkFile::ReadNextPluralData : LinkFile not open\n";
        return -1;
    }
    std::string first;
    if (const int status = ReadFirstToken("ReadNextPluralData", first); status != 0)
        return status;
    if (first == "ENDPURAL")
        return 1;
    // Unlike in ReadNextItem, a PURAL on a data line is kept as a token.
    AppendAllTokens(tokens);
    return 0;
}

void IofRemoveQuotes(char* text)
{
    if (!text)
        return;
    // The write position never passes the read position, so no character is overwritten before it
    // is read.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in != '"')
            *out++ = *in;
    }
    *out = '\0';
}
