// Reader of the YLK link file: significant lines, blank-separated tokens with quoted runs, and
// the section / item / plural-data layer that the engine and the strategies read parameters
// through. It never depends on the column layout the writer uses; it only splits on blanks.
#pragma once

#include "core/engine/IofObject.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

/// Longest line the reader takes, after its leading white space; a longer one is a read error.
constexpr int kIofLinkFileMaxLine = 255;

class IofLinkFile : public IofObject {
public:
    /// Stores the path; nothing is opened yet.
    explicit IofLinkFile(const char* path);
    /// Closes the file when it is open.
    ~IofLinkFile() override;

    IofLinkFile(const IofLinkFile&) = delete;
    IofLinkFile& operator=(const IofLinkFile&) = delete;

    /// Opens the file for reading; when it is already open, clears the stream's error state and
    /// goes back to the start instead. Returns whether the file is open.
    [[nodiscard]] bool Open();
    /// Closes the file; every read then fails with -1 until `Open`.
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    [[nodiscard]] const std::string& GetPath() const { return m_path; }

    /// Reads the next significant line (not empty, not starting with "#", after its leading
    /// white space) into `buffer` (at most size - 1 characters and a terminating zero) and its
    /// length into `length`. A CR before the line feed is dropped. 0: a line; 1: end of file;
    /// -1: not open; -2: read error (also a line too long for the buffer; the reader then keeps
    /// failing until it is opened again).
    [[nodiscard]] int ReadLine(char* buffer, int size, int& length);

    /// The next token of the current line: 0 with the token, 1 when none is left. Tokens are
    /// separated by blanks (0x20 only); a double quote toggles a quoted run in which blanks
    /// belong to the token; the quotes stay in the token.
    int GetNextToken(std::string& token);
    /// The rest of the current line without leading and trailing blanks; 0 with the text, 1 when
    /// only blanks are left. The cursor moves to the end of the line.
    int GetRestOfLine(std::string& rest);
    /// Makes `line` the current line, cursor at its start.
    void SetCurrentLine(const std::string& line);

    /// Reads lines up to and including the next one whose first token is "END" + name.
    /// 0: found; 1: end of file first; -1: not open; -2: read error (which sticks: every later
    /// read fails too).
    [[nodiscard]] int SkipSection(const char* name);

    /// Finds the next line whose first token equals one of the blank-separated `startWords`
    /// ("HEADER SECTION") and appends all its tokens to `tokens`. 0: found; 1: end of file;
    /// -1: not open; -2: no start word given; -3: read error.
    [[nodiscard]] int ReadNextSection(const char* startWords, std::vector<std::string>& tokens);
    /// The next item of the block opened by `startWord`: appends its tokens, leaving out every
    /// "PURAL" (which sets `plural` to 1). In a "HEADER" block the "MODEL" item's value is the
    /// trimmed rest of the line. 1: the line "END" + startWord was reached (consumed) or end of
    /// file; -1: not open; -2: read error; -5: a MODEL value of 260 characters or more.
    [[nodiscard]] int ReadNextItem(const char* startWord, unsigned char& plural, std::vector<std::string>& tokens);
    /// The next data line of a plural block. 1: "ENDPURAL" (consumed) or end of file; -1: not
    /// open; -2: read error.
    [[nodiscard]] int ReadNextPluralData(std::vector<std::string>& tokens);

private:
    /// ReadLine with a 256-byte buffer, the line made current. Same results as ReadLine.
    [[nodiscard]] int ReadCurrentLine();
    void AppendAllTokens(std::vector<std::string>& tokens);
    /// Reads lines until one holds a token and puts its first token in `first`. Returns 0, 1 at
    /// the end of the file, or -2 after logging the read error under `caller`'s name.
    [[nodiscard]] int ReadFirstToken(const char* caller, std::string& first);

    std::string m_path;
    std::ifstream m_stream;
    bool m_bOpen = false;
    bool m_bEof = false;
    bool m_bFailed = false;
    std::string m_line;
    std::int32_t m_cursor = 0;
    std::int32_t m_length = 0;
};

/// Removes every double quote from a zero-terminated text in place, closing the gaps.
void IofRemoveQuotes(char* text);
