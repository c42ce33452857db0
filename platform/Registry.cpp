// Registry hives as ".reg" text files: parsing, writing, and saves that re-read the file under a
// lock so that concurrent writers keep each other's changes. See the header for the scheme.
#include "platform/Registry.h"

#include "platform/ProgramFolder.h"
#include "platform/ReplaceFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

// A key of a parsed hive. Children are kept by their folded (lower-case) names, so that finding
// or adding one of many siblings costs a logarithm, not a walk along them.
struct RegistryKeyNode {
    // The spelling from when the key was first named, kept for writing and for listing; lookups go
    // by the folded name under which the parent holds this node. The root's own name stays empty,
    // since the hive's root name is passed in when the file is written.
    std::string name;
    // Kept in the order they were first set and written out in that order. Names are unique apart
    // from case, which putValue() sees to, so a node must not be filled by pushing onto this
    // directly. An empty name is the key's default value, written as '@'.
    std::vector<RegistryValue> values;
    // The map key must equal fold(child.name): findChild(), childFor() and the erase in
    // Registry::apply() depend on it. Iteration runs in folded order, so sub-keys are written and
    // listed sorted, whatever order they were made in. Map nodes stay put when siblings are added,
    // which keeps Node pointers valid while a file is parsed.
    std::map<std::string, RegistryKeyNode> children;
};

namespace {

using Node = RegistryKeyNode;

// Written at the top of each saved hive, and compared exactly, case included, when one is read.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Accepted when reading only. A hive that starts with it carries the newer header after its next
// save.
constexpr std::string_view kOldHeader = "REGEDIT4";
// The bounds of what a hive holds: keys nest at most 512 deep, as in the Windows registry, and
// a hive file is at most 64 MiB (the program's own settings fill a few kilobytes). A file past
// them is no settings file; reading it whole would cost minutes and gigabytes.
constexpr std::size_t kMaxKeyDepth = 512;
// 64 shifted left by 20 bits is 67,108,864 bytes. A file of exactly that size still loads; one
// byte more is refused.
constexpr std::size_t kMaxHiveBytes = std::size_t{64} << 20;

// Folds ASCII letters only and ignores the locale. Bytes of a multi-byte UTF-8 character lie
// outside 'A' to 'Z' and pass unchanged, so names that differ in the case of a non-ASCII letter
// are different names.
char foldChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Makes the map key for a child: "Window" and "WINDOW" both become "window".
std::string fold(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), foldChar);
    return folded;
}

// Must agree with fold(): two names are the same here exactly when their folded forms are equal.
// The size test comes first because std::equal reads as many characters of b as a has.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldChar(x) == foldChar(y); });
}

// The NUL counts as well, because loadHiveFile() refuses a file with a NUL byte in it: such a
// name, once saved, would make the whole hive unreadable. The view is given its length of 3, as a
// plain literal would end at the NUL.
bool hasLineBreak(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Splits "A\B\C" into its keys; leading and trailing '\' are ignored. False for an empty key
// name in the middle or a name with a line break.
bool splitKeyPath(std::string_view path, std::vector<std::string>& parts)
{
    // An empty path, or one of backslashes alone, succeeds with no parts, and that means the
    // hive's root. After a failure `parts` may hold the names found so far, so callers use it only
    // on success.
    parts.clear();
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.empty())
        return true;
    std::size_t start = 0;
    // For "A\BC" the first round finds the backslash at 1, stores "A" and goes on from 2; the
    // second finds none and stores "BC". Two backslashes in a row give an empty part and end in
    // failure.
    for (;;) {
        const std::size_t end = path.find('\\', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || hasLineBreak(part))
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// Looks one level down, ignoring ASCII case. The pointer belongs to the tree and lasts only as
// long as the child stays in it.
const Node* findChild(const Node& node, std::string_view name)
{
    const auto it = node.children.find(fold(name));
    return it != node.children.end() ? &it->second : nullptr;
}

// Shares the const lookup. Casting the const away is allowed because the node passed in was not
// const to begin with.
Node* findChild(Node& node, std::string_view name)
{
    return const_cast<Node*>(findChild(static_cast<const Node&>(node), name));
}

// try_emplace leaves an existing child alone, so asking for "FOO" where "Foo" exists returns that
// node with its name, values and sub-keys as they were. A newly made node gets the spelling asked
// for.
Node& childFor(Node& node, std::string_view name)
{
    const auto [it, added] = node.children.try_emplace(fold(name));
    if (added)
        it->second.name = std::string(name);
    return it->second;
}

// No parts gives the root itself, so the root is found even in an empty tree. The first missing
// level ends the walk with null.
const Node* walk(const Node& root, const std::vector<std::string>& parts)
{
    const Node* node = &root;
    for (const std::string& part : parts) {
        node = findChild(*node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Makes each missing level on the way; levels that exist keep their spelling. With no parts it
// returns the root and changes nothing.
Node& walkCreating(Node& root, const std::vector<std::string>& parts)
{
    Node* node = &root;
    for (const std::string& part : parts)
        node = &childFor(*node, part);
    return *node;
}

// Values are searched one after the other, unlike sub-keys, which are looked up in a map.
const RegistryValue* findValueIn(const Node& node, std::string_view name)
{
    for (const RegistryValue& value : node.values)
        if (sameName(value.name, name))
            return &value;
    return nullptr;
}

// Replaces type and data in place, so the value keeps its position and its first spelling: setting
// "WIDTH" where "Width" exists changes the data but still writes "Width". The same holds for a
// name that occurs twice under one key in a file, where the later data wins.
void putValue(Node& node, RegistryValue value)
{
    for (RegistryValue& existing : node.values) {
        if (sameName(existing.name, value.name)) {
            // Copied out before the move, which overwrites the whole value, name included.
            const std::string keptName = existing.name;
            existing = std::move(value);
            existing.name = keptName;
            return;
        }
    }
    node.values.push_back(std::move(value));
}

// Tells whether there was anything to erase; apply() turns false into NotFound when the value had
// to exist.
bool eraseValue(Node& node, std::string_view name)
{
    const auto it = std::find_if(node.values.begin(), node.values.end(),
                                 [&](const RegistryValue& value) { return sameName(value.name, name); });
    if (it == node.values.end())
        return false;
    node.values.erase(it);
    return true;
}

// ---- Parsing -------------------------------------------------------------------------------

int hexDigit(char c)
{
    // Returns 0 to 15, or -1 for any other character. Callers test for -1 before they shift the
    // digit into a number.
    if (c >= '0' && c <= '9')
        return c - '0';
    c = foldChar(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view trim(std::string_view text)
{
    // Takes off spaces and tabs only. A CR at a line's end is removed by nextLogicalLine()
    // beforehand.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

class HiveParser {
public:
    // Keeps a reference to the path and views of the root names, so all three must outlive the
    // parser. `shortRoot` is the abbreviated root name that section lines may use as well, such as
    // HKCU.
    HiveParser(const std::filesystem::path& file, std::string_view rootName, std::string_view shortRoot) :
        file_(file), rootName_(rootName), shortRoot_(shortRoot)
    {
    }

    // Adds to `root` line by line and stops at the first bad line, so after a failure the tree is
    // partly filled and has to be thrown away. A text with no lines other than blank ones and
    // comments succeeds with nothing added; the header is demanded only once there is some other
    // line.
    bool parse(std::string_view text, Node& root, std::string& error)
    {
        // A UTF-8 byte order mark would otherwise count as part of the first line and make the
        // header comparison fail.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        bool headerSeen = false;
        // The key that value lines go to. It stays valid until the next section line because no
        // node is removed during parsing and adding map entries does not move the others.
        Node* current = nullptr;
        std::size_t lineNumber = 0;
        std::size_t firstLine = 0;
        std::string line;
        while (nextLogicalLine(text, lineNumber, firstLine, line)) {
            // For a value spread over several lines, errors name the line it starts on.
            line_ = firstLine;
            const std::string_view content = trim(line);
            if (content.empty() || content.front() == ';')
                continue;
            if (!headerSeen) {
                if (content != kHeader && content != kOldHeader)
                    return fail(error, "expected the header \"" + std::string(kHeader) + "\", found \"" +
                                           std::string(content.substr(0, 60)) + "\"");
                headerSeen = true;
                continue;
            }
            if (content.front() == '[') {
                // A section named twice leads to the same node, so its values are merged, with
                // later ones replacing earlier ones of the same name.
                current = parseSection(content, root, error);
                if (!current)
                    return false;
                continue;
            }
            if (content.front() == '"' || content.front() == '@') {
                if (!current)
                    return fail(error, "value before the first [key] line");
                RegistryValue value;
                if (!parseValue(content, value, error))
                    return false;
                putValue(*current, std::move(value));
                continue;
            }
            return fail(error, "expected a [key] line or a \"name\"=value line, found \"" +
                                   std::string(content.substr(0, 60)) + "\"");
        }
        return true;
    }

private:
    // Joins lines ending in '\' with the next (hex data spread over lines). False at the end.
    bool nextLogicalLine(std::string_view& text, std::size_t& lineNumber, std::size_t& firstLine, std::string& line)
    {
        // `text` is consumed from the front as lines are taken. A line break at the very end of
        // the file leaves nothing behind it and so yields no extra line.
        if (text.empty())
            return false;
        firstLine = lineNumber + 1;
        line.clear();
        for (bool first = true;; first = false) {
            const std::size_t end = text.find('\n');
            std::string_view physical = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++lineNumber;
            // Lines may end in LF or CR LF; without this the CR would hide a continuation
            // backslash and stay in the content.
            if (!physical.empty() && physical.back() == '\r')
                physical.remove_suffix(1);
            const std::string_view trimmed = trim(physical);
            // A backslash at the end can only mean continuation on a well-formed value line, as
            // quoted text ends with its quote. Lines starting with '[' are left out, so a key line
            // that ends in a backslash is reported by parseSection() instead of swallowing the
            // line after it.
            const bool continues = !trimmed.empty() && trimmed.back() == '\\' && trimmed.front() != '[';
            const std::string_view piece = continues ? trimmed.substr(0, trimmed.size() - 1) : trimmed;
            // `"a"=hex:01,\` followed by `  02` becomes `"a"=hex:01,02`: the backslash is dropped
            // and the next line's indent trimmed.
            line += first ? piece : trim(piece);
            // A continuation on the last line of the file ends here too, with the text gathered so
            // far.
            if (!continues || text.empty())
                return true;
        }
    }

    // Returns false so that a caller can report and give up in one statement. The message starts
    // with file and line, as in "user.reg:12: ...".
    bool fail(std::string& error, const std::string& what) const
    {
        error = file_.string() + ":" + std::to_string(line_) + ": " + what;
        return false;
    }

    Node* parseSection(std::string_view content, Node& root, std::string& error)
    {
        // Only the last character is tested, so a ']' inside a key's name is kept as part of the
        // name.
        if (content.back() != ']') {
            fail(error, "a [key] line must end with ']'");
            return nullptr;
        }
        const std::string_view path = content.substr(1, content.size() - 2);
        if (!path.empty() && path.front() == '-') {
            fail(error, "key deletion lines ([-key]) are not supported in a hive file");
            return nullptr;
        }
        // The part before the first backslash must be one of the two root names, in any case. With
        // no backslash, substr(0, npos) is the whole path and the section is the root key itself.
        const std::size_t slash = path.find('\\');
        const std::string_view rootPart = path.substr(0, slash);
        if (!sameName(rootPart, rootName_) && !sameName(rootPart, shortRoot_)) {
            fail(error, "key \"" + std::string(path.substr(0, 80)) + "\" is not under " + std::string(rootName_));
            return nullptr;
        }
        std::vector<std::string> parts;
        if (slash != std::string_view::npos) {
            const std::string_view rest = path.substr(slash + 1);
            // The trailing backslash is tested here because splitKeyPath() would quietly ignore
            // it.
            if (rest.empty() || rest.back() == '\\' || !splitKeyPath(rest, parts)) {
                fail(error, "key \"" + std::string(path.substr(0, 80)) + "\" has an empty name in it");
                return nullptr;
            }
            // Tested before any node is made. appendKey() and copyInto() call themselves once per
            // level, so the depth of the tree is also the depth of their recursion.
            if (parts.size() > kMaxKeyDepth) {
                fail(error, "key \"" + std::string(path.substr(0, 80)) + "...\" is " + std::to_string(parts.size()) +
                                " levels deep, more than the " + std::to_string(kMaxKeyDepth) + " a hive holds");
                return nullptr;
            }
        }
        return &walkCreating(root, parts);
    }

    // Reads a quoted string with \\ and \" escapes starting at text[pos] == '"'; pos ends after
    // the closing quote.
    bool parseQuoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error)
    {
        // Steps over the opening quote, which the caller has already seen. On success `pos` is
        // just behind the closing one, so the caller can check what follows.
        ++pos;
        out.clear();
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"')
                return true;
            if (c == '\\') {
                // A backslash as the last character has nothing to escape; the loop ends and the
                // text is reported as unclosed.
                if (pos >= text.size())
                    break;
                const char escaped = text[pos++];
                if (escaped != '\\' && escaped != '"')
                    return fail(error, std::string("unknown escape \"\\") + escaped +
                                           "\" in a quoted text (only \\\\ and \\\" are allowed)");
                out.push_back(escaped);
                continue;
            }
            out.push_back(c);
        }
        return fail(error, "quoted text without its closing '\"'");
    }

    bool parseValue(std::string_view content, RegistryValue& value, std::string& error)
    {
        // Handles the forms name=data with data as quoted text, dword: or hex:. The name is either
        // '@', which leaves value.name empty, or a quoted text; `""=` therefore means the default
        // value too.
        std::size_t pos = 0;
        if (content.front() == '@') {
            pos = 1;
        } else if (!parseQuoted(content, pos, value.name, error)) {
            return false;
        }
        while (pos < content.size() && (content[pos] == ' ' || content[pos] == '\t'))
            ++pos;
        if (pos >= content.size() || content[pos] != '=')
            return fail(error, "expected '=' after the value name");
        const std::string_view data = trim(content.substr(pos + 1));
        if (data.empty())
            return fail(error, "value \"" + value.name + "\" has no data");
        if (data.front() == '"') {
            std::size_t dataPos = 0;
            std::string text;
            if (!parseQuoted(data, dataPos, text, error))
                return false;
            // Only blanks may follow the closing quote, so a comment behind a value is an error.
            if (!trim(data.substr(dataPos)).empty())
                return fail(error, "unexpected text after the quoted value of \"" + value.name + "\"");
            value.type = RegistryType::String;
            // The bytes between the quotes are stored as they are, without a terminating zero.
            value.data.assign(text.begin(), text.end());
            return true;
        }
        if (data == "-")
            return fail(error, "value deletion lines (\"name\"=-) are not supported in a hive file");
        // substr() cuts at the end of shorter data, so the comparison is sound for data of fewer
        // than six characters. The prefix may be in any case.
        if (sameName(data.substr(0, 6), "dword:")) {
            const std::string_view digits = data.substr(6);
            std::uint32_t number = 0;
            // Eight hex digits are 32 bits, so with this limit the shifting below cannot lose any.
            // "dword:1f" gives 1, then 1 * 16 + 15 = 31.
            if (digits.empty() || digits.size() > 8)
                return fail(error, "bad DWORD data \"" + std::string(digits.substr(0, 20)) + "\" for \"" + value.name +
                                       "\" (expected 1 to 8 hex digits)");
            for (char c : digits) {
                const int digit = hexDigit(c);
                if (digit < 0)
                    return fail(error, "bad DWORD data \"" + std::string(digits) + "\" for \"" + value.name +
                                           "\" (expected 1 to 8 hex digits)");
                number = (number << 4) | static_cast<std::uint32_t>(digit);
            }
            value = RegistryValue::dword(std::move(value.name), number);
            return true;
        }
        if (sameName(data.substr(0, 3), "hex")) {
            std::size_t colon = data.find(':');
            if (colon == std::string_view::npos)
                return fail(error, "hex data without ':' for \"" + value.name + "\"");
            // The text between "hex" and the colon: empty for "hex:", "(7)" for "hex(7):".
            // Anything there that is not a number in parentheses is refused, which also catches
            // words that merely start with "hex".
            const std::string_view kind = data.substr(3, colon - 3);
            value.type = RegistryType::Binary;
            if (!kind.empty()) {
                // Three to ten characters are the two parentheses with one to eight digits between
                // them, so the type number fits 32 bits.
                if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' || kind.size() > 10)
                    return fail(error, "bad value type \"" + std::string(kind) + "\" for \"" + value.name + "\"");
                std::uint32_t type = 0;
                for (char c : kind.substr(1, kind.size() - 2)) {
                    const int digit = hexDigit(c);
                    if (digit < 0)
                        return fail(error, "bad value type \"" + std::string(kind) + "\" for \"" + value.name + "\"");
                    type = (type << 4) | static_cast<std::uint32_t>(digit);
                }
                // The number is not compared with the named types. An unknown one is kept as it is
                // and appendValue() writes it back as hex(number), so a save does not lose it.
                value.type = static_cast<RegistryType>(type);
            }
            return parseHexBytes(data.substr(colon + 1), value, error);
        }
        return fail(error, "unknown data \"" + std::string(data.substr(0, 40)) + "\" for \"" + value.name +
                               "\" (expected \"text\", dword: or hex:)");
    }

    bool parseHexBytes(std::string_view list, RegistryValue& value, std::string& error)
    {
        value.data.clear();
        list = trim(list);
        // No bytes at all is valid: the value exists with empty data.
        if (list.empty())
            return true;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = list.find(',', start);
            const std::string_view item =
                trim(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
            // One or two digits per byte: "a" is 10 and "1f" is 1 * 16 + 15 = 31. An empty item is
            // refused, and so is a comma at the end of the list, which leaves an empty last item.
            if (item.empty() || item.size() > 2 || hexDigit(item[0]) < 0 || (item.size() == 2 && hexDigit(item[1]) < 0))
                return fail(error, "bad byte \"" + std::string(item.substr(0, 10)) + "\" in the hex data of \"" +
                                       value.name + "\"");
            int byte = hexDigit(item[0]);
            if (item.size() == 2)
                byte = byte * 16 + hexDigit(item[1]);
            value.data.push_back(static_cast<std::uint8_t>(byte));
            if (comma == std::string_view::npos)
                return true;
            start = comma + 1;
        }
    }

    const std::filesystem::path& file_;
    std::string_view rootName_;
    std::string_view shortRoot_;
    // First physical line of the logical line being parsed, set by parse() before anything can
    // call fail().
    std::size_t line_ = 0;
};

// ---- Writing -------------------------------------------------------------------------------

void appendQuoted(std::string& out, std::string_view text)
{
    // The counterpart of parseQuoted(): backslash and quote get a backslash in front and
    // everything else is copied. Callers must keep line breaks out, since there is no escape for
    // them.
    out.push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Decides whether a string can stand between quotes. Control characters other than tab, a line
// break above all, would break the line-by-line format, and invalid UTF-8 would not fit a UTF-8
// file; such strings are written as hex bytes instead and keep their type.
bool writableAsText(const std::vector<std::uint8_t>& data)
{
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!isValidUtf8(text))
        return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

void appendHex(std::string& out, std::size_t prefixLength, const std::vector<std::uint8_t>& data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Counts the characters on the current output line, to break long data after a comma. For
    // `"a"=hex:` it starts at 8 and grows by 3 a byte, so the first line takes 23 bytes (8 + 69 =
    // 77, over 76); the following ones start at 2 and take 25.
    std::size_t column = prefixLength;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
        column += 2;
        // The comma and the line break come only between bytes. After the last byte either would
        // damage the file: a comma is an empty item to the parser, and a backslash would pull in
        // the next line.
        if (i + 1 < data.size()) {
            out.push_back(',');
            ++column;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
}

void appendValue(std::string& out, const RegistryValue& value)
{
    // Remembered so that appendHex() learns how much of the line the name and the type prefix
    // already take.
    const std::size_t lineStart = out.size();
    if (value.name.empty())
        out.push_back('@');
    else
        appendQuoted(out, value.name);
    out.push_back('=');
    std::uint32_t number = 0;
    // The order of the cases matters: readable forms first, raw bytes for the rest. A string that
    // cannot be quoted, or a DWORD whose data is not four bytes long, ends up in the hex branch,
    // so its type and bytes survive a save.
    if (value.type == RegistryType::String && writableAsText(value.data)) {
        appendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
    } else if (value.asDword(number)) {
        char digits[16];
        // Written with all eight digits, so 255 becomes dword:000000ff. That is 14 characters and
        // a terminator, which fits the buffer.
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        out += digits;
    } else {
        if (value.type == RegistryType::Binary) {
            out += "hex:";
        } else {
            char kind[24];
            std::snprintf(kind, sizeof kind, "hex(%x):", static_cast<unsigned>(value.type));
            out += kind;
        }
        appendHex(out, out.size() - lineStart, value.data);
    }
    out.push_back('\n');
}

// A key's section is written only when it holds values or has no sub-keys: a key between them is
// named by its sub-keys' sections already. So the file grows with the keys it holds, never with
// the square of their depth. One path buffer serves every level.
void appendKey(std::string& out, const Node& node, std::string& path, bool isRoot)
{
    // An empty root is left out, so a hive without content is its header alone. Any other key
    // without values and sub-keys must be written, or it would vanish with the next save. For
    // A\B\C with one value in C, only the section of C is written; A and B come back through
    // walkCreating().
    if (isRoot ? !node.values.empty() : !node.values.empty() || node.children.empty()) {
        out += "[";
        out += path;
        out += "]\n";
        for (const RegistryValue& value : node.values)
            appendValue(out, value);
        out.push_back('\n');
    }
    for (const auto& [folded, child] : node.children) {
        const std::size_t kept = path.size();
        path += '\\';
        path += child.name;
        appendKey(out, child, path, false);
        // Cuts the path back to this key's own before the next child is appended.
        path.resize(kept);
    }
}

// The text always starts with the newer header and uses the long root name, whichever forms the
// file had. Comments in the file are not part of the tree, so a save drops them.
std::string serialise(const Node& root, std::string_view rootName)
{
    std::string out(kHeader);
    out += "\n\n";
    std::string path(rootName);
    appendKey(out, root, path, true);
    return out;
}

// Merges one key into another: values of the same name are replaced, and what only the destination
// has stays. Without `overwrite`, a sub-key that exists in the destination is passed over with all
// that lies below it.
bool copyInto(const Node& source, Node& destination, bool overwrite)
{
    for (const RegistryValue& value : source.values)
        putValue(destination, value);
    for (const auto& [folded, child] : source.children) {
        if (!overwrite && findChild(destination, child.name))
            continue;
        copyInto(child, childFor(destination, child.name), overwrite);
    }
    return true;
}

// HOME comes first, then the user's entry in the password database, and "/" if neither names a
// folder. An empty HOME counts as unset.
std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// Tells whether a file is still the one that was parsed, without reading it. A save renames a new
// file into place, which changes the inode; an edit in place shows in the size or the times.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // No real file has this size, so a default identity matches none.
    off_t size = -1;
    timespec modified{};
    // The status change time also moves when a program sets the modification time back after an
    // edit.
    timespec changed{};
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileIdentity identityOf(const struct stat& info)
{
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

class FileDescriptor {
public:
    // Takes ownership of `fd`. A negative one is allowed and means a failed open(), so the caller
    // can test get() after construction.
    explicit FileDescriptor(int fd) : fd_(fd) { }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Hands the descriptor over and leaves -1, so the destructor does not close it a second time.
    // saveChange() uses it to close the file itself and see the result.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // A write may take fewer bytes than offered; the rest goes out in the next round. A signal
        // that interrupts it is no failure and the write is repeated.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

// ---- Registry ------------------------------------------------------------------------------

struct RegistryHiveFile {
    // The Registry constructor fills this struct by position, so a field added or moved here needs
    // the same change there.
    std::filesystem::path path;
    std::string rootName;
    std::string shortRoot;
    // Permissions for a hive and a lock file that do not exist yet. A hive that exists keeps its
    // own when it is saved.
    mode_t newFileMode;
    // Held for a whole read or save of this hive, and it protects the cache fields below. It
    // covers threads sharing one Registry; other Registry objects and processes are kept apart by
    // HiveLock.
    std::mutex guard;
    // The tree as last read or saved. It is never changed once it is here: a save builds a new
    // tree and swaps the pointer, so readers still holding the old one can go on using it without
    // a lock.
    std::shared_ptr<const Node> cached;
    FileIdentity cachedIdentity;
    // False until the first successful read or save, and again after a damaged hive was moved
    // aside.
    bool cacheValid = false;
};

RegistryValue RegistryValue::dword(std::string name, std::uint32_t value)
{
    // The four bytes are stored lowest first, whatever the machine's byte order: 513 (0x0201)
    // becomes 01 02 00 00. asDword() puts them together the same way.
    return RegistryValue{std::move(name),
                         RegistryType::Dword,
                         {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

RegistryValue RegistryValue::string(std::string name, std::string_view text)
{
    return RegistryValue{std::move(name), RegistryType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
}

RegistryValue RegistryValue::binary(std::string name, std::vector<std::uint8_t> bytes)
{
    return RegistryValue{std::move(name), RegistryType::Binary, std::move(bytes)};
}

bool RegistryValue::asDword(std::uint32_t& value) const
{
    // Data of another length is possible, as a file can give any type as hex bytes, so the size is
    // tested before the four bytes are read.
    if (type != RegistryType::Dword || data.size() != 4)
        return false;
    value = std::uint32_t{data[0]} | (std::uint32_t{data[1]} << 8) | (std::uint32_t{data[2]} << 16) |
            (std::uint32_t{data[3]} << 24);
    return true;
}

bool RegistryValue::asString(std::string& text) const
{
    // Accepts both string types and returns the bytes as stored: references to variables in an
    // ExpandString are not expanded. Zero bytes that came from hex data stay in the text.
    if (type != RegistryType::String && type != RegistryType::ExpandString)
        return false;
    text.assign(data.begin(), data.end());
    return true;
}

void RegistryBatch::createKey(std::string_view keyPath)
{
    // The batch functions only record the change. Paths and names are checked by
    // Registry::apply(), which carries the changes out in the order they were added. The last
    // field, mustExist, is false here.
    changes_.push_back(Change{Kind::CreateKey, std::string(keyPath), {}, false});
}

void RegistryBatch::setValue(std::string_view keyPath, RegistryValue value)
{
    changes_.push_back(Change{Kind::SetValue, std::string(keyPath), std::move(value), false});
}

void RegistryBatch::setDword(std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    setValue(keyPath, RegistryValue::dword(std::string(name), value));
}

void RegistryBatch::setString(std::string_view keyPath, std::string_view name, std::string_view text)
{
    setValue(keyPath, RegistryValue::string(std::string(name), text));
}

void RegistryBatch::setBinary(std::string_view keyPath, std::string_view name, std::vector<std::uint8_t> bytes)
{
    setValue(keyPath, RegistryValue::binary(std::string(name), std::move(bytes)));
}

void RegistryBatch::deleteValue(std::string_view keyPath, std::string_view name)
{
    // Only the name of the value matters for a deletion. In a batch a missing value is no error;
    // Registry::deleteValue() sets mustExist to make it one.
    changes_.push_back(
        Change{Kind::DeleteValue, std::string(keyPath), RegistryValue{std::string(name), {}, {}}, false});
}

void RegistryBatch::deleteKey(std::string_view keyPath)
{
    changes_.push_back(Change{Kind::DeleteKey, std::string(keyPath), {}, false});
}

std::filesystem::path Registry::defaultHivePath(Hive hive)
{
    switch (hive) {
    case Hive::CurrentUser: {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is ignored, as the hive would otherwise depend on the current
        // folder.
        const std::filesystem::path base =
            config && *config && config[0] == '/' ? std::filesystem::path(config) : homeFolder() / ".config";
        return base / "velmor" / "user.reg";
    }
    case Hive::LocalMachine: {
        if (const char* machine = std::getenv("CARVONA_MACHINE_HIVE"); machine && *machine)
            return machine;
        return installPrefix() / "etc" / "velmor" / "machine.reg";
    }
    }
    return {};
}

Registry::Registry() : Registry(defaultHivePath(Hive::CurrentUser), defaultHivePath(Hive::LocalMachine)) { }

// Touches no file: each hive is opened when it is first used. A new user hive is private to its
// owner (0600), while a new machine hive can be read by every user (0644).
Registry::Registry(std::filesystem::path userHive, std::filesystem::path machineHive) :
    user_(new RegistryHiveFile{std::move(userHive), "HKEY_CURRENT_USER", "HKCU", 0600, {}, {}, {}, false}),
    machine_(new RegistryHiveFile{std::move(machineHive), "HKEY_LOCAL_MACHINE", "HKLM", 0644, {}, {}, {}, false})
{
}

Registry::~Registry() = default;

RegistryHiveFile& Registry::hiveFile(Hive hive) const
{
    return hive == Hive::CurrentUser ? *user_ : *machine_;
}

const std::filesystem::path& Registry::hivePath(Hive hive) const
{
    return hiveFile(hive).path;
}

// Returns a copy made under the lock. The text is that of the latest failure on any thread and a
// success does not clear it, so it means something only right after a call that failed.
std::string Registry::lastError() const
{
    std::lock_guard<std::mutex> lock(errorGuard_);
    return lastError_;
}

// Passes `status` through so callers can store the message and return in one statement. It may be
// called with a hive's guard held, as readTree() does; it takes no other lock itself.
RegistryStatus Registry::fail(RegistryStatus status, std::string message)
{
    std::lock_guard<std::mutex> lock(errorGuard_);
    lastError_ = std::move(message);
    return status;
}

namespace {

// Reads and parses a hive file that is known to exist. BadHive or IoError with `error` set.
RegistryStatus loadHiveFile(int fd, const std::filesystem::path& path, std::string_view rootName,
                            std::string_view shortRoot, Node& root, std::string& error)
{
    // Leaves the descriptor open for its owner. On failure `root` may be partly filled, and
    // callers discard it.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = path.string() + ": cannot read: " + std::strerror(errno);
            return RegistryStatus::IoError;
        }
        if (got == 0)
            break;
        // Tested before the block is added, so memory use stays within the limit even when the
        // file grows while it is being read.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxHiveBytes) {
            error = path.string() + ":1: the file is larger than the " + std::to_string(kMaxHiveBytes) +
                    " bytes a hive holds";
            return RegistryStatus::BadHive;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // FF FE is the byte order mark of little-endian UTF-16. Tested before the search for NUL
    // bytes, which such a file is usually full of, so that the message names the real cause.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        error = path.string() + ":1: the file is UTF-16; hive files are read as UTF-8 text";
        return RegistryStatus::BadHive;
    }
    // Two kinds of damage the parser would only see as a line it does not expect: say what they are.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) {
        const auto line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
        error = path.string() + ":" + std::to_string(line) + ": a NUL byte; hive files are text";
        return RegistryStatus::BadHive;
    }
    // Looks at the first CR only: it must not be followed by LF, and no LF may come before it. If
    // there is no LF in the file, find() returns npos, which is greater than any position, so the
    // test holds then too.
    if (const std::size_t cr = bytes.find('\r');
        cr != std::string::npos && (cr + 1 == bytes.size() || bytes[cr + 1] != '\n') && bytes.find('\n') > cr) {
        error = path.string() + ":1: the lines end with CR alone; hive files end them with LF or CR LF";
        return RegistryStatus::BadHive;
    }
    const std::string text = decodeFileText(bytes);
    root = Node{};
    HiveParser parser(path, rootName, shortRoot);
    if (!parser.parse(text, root, error))
        return RegistryStatus::BadHive;
    return RegistryStatus::Ok;
}

} // namespace

// Returns a snapshot that later saves do not alter. No file lock is needed to read: a save puts a
// complete new file in place by rename, so the opened file is either the whole old one or the
// whole new one.
RegistryStatus Registry::readTree(Hive hive, std::shared_ptr<const Node>& tree)
{
    RegistryHiveFile& state = hiveFile(hive);
    std::lock_guard<std::mutex> lock(state.guard);
    FileDescriptor fd(::open(state.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A hive that does not exist yet reads as an empty one, so looking something up in it
        // gives NotFound and not an I/O error.
        if (errno == ENOENT) {
            tree = std::make_shared<const Node>();
            return RegistryStatus::Ok;
        }
        return fail(RegistryStatus::IoError, state.path.string() + ": cannot open: " + std::strerror(errno));
    }
    struct stat info { };
    if (fstat(fd.get(), &info) != 0)
        return fail(RegistryStatus::IoError, state.path.string() + ": cannot stat: " + std::strerror(errno));
    // Taken from the open descriptor and before reading. If the file is edited in place meanwhile,
    // the stored identity is the older one, and the next call sees a difference and reads again.
    const FileIdentity identity = identityOf(info);
    if (state.cacheValid && state.cachedIdentity == identity) {
        tree = state.cached;
        return RegistryStatus::Ok;
    }
    auto parsed = std::make_shared<Node>();
    std::string error;
    const RegistryStatus status = loadHiveFile(fd.get(), state.path, state.rootName, state.shortRoot, *parsed, error);
    // The cache is left as it was; a file with another identity than the cached one is parsed
    // again at each call, so a damaged hive keeps failing until it is repaired or moved aside.
    if (status != RegistryStatus::Ok)
        return fail(status, error);
    state.cached = parsed;
    state.cachedIdentity = identity;
    state.cacheValid = true;
    tree = std::move(parsed);
    return RegistryStatus::Ok;
}

RegistryStatus Registry::findKey(Hive hive, std::string_view keyPath, std::shared_ptr<const Node>& tree,
                                 const Node*& key)
{
    // `key` points into the tree that `tree` holds, so the caller has to keep `tree` alive for as
    // long as it uses `key`. An empty path finds the root, even when there is no file.
    std::vector<std::string> parts;
    if (!splitKeyPath(keyPath, parts))
        return fail(RegistryStatus::InvalidArgument, "bad key path \"" + std::string(keyPath) + "\"");
    if (const RegistryStatus status = readTree(hive, tree); status != RegistryStatus::Ok)
        return status;
    key = walk(*tree, parts);
    if (!key)
        return fail(RegistryStatus::NotFound, "no key \"" + std::string(keyPath) + "\" in " + hivePath(hive).string());
    return RegistryStatus::Ok;
}

bool Registry::keyExists(Hive hive, std::string_view keyPath)
{
    std::shared_ptr<const Node> tree;
    const Node* key = nullptr;
    // False also when the path is malformed or the hive cannot be read; lastError() tells these
    // apart from a key that is missing.
    return findKey(hive, keyPath, tree, key) == RegistryStatus::Ok;
}

RegistryStatus Registry::subkeys(Hive hive, std::string_view keyPath, std::vector<std::string>& names)
{
    std::shared_ptr<const Node> tree;
    const Node* key = nullptr;
    if (const RegistryStatus status = findKey(hive, keyPath, tree, key); status != RegistryStatus::Ok)
        return status;
    // Cleared only after the key was found, so a failed call leaves the caller's list alone. The
    // names are those of direct children, sorted by their folded form and spelled as stored.
    names.clear();
    for (const auto& [folded, child] : key->children)
        names.push_back(child.name);
    return RegistryStatus::Ok;
}

RegistryStatus Registry::values(Hive hive, std::string_view keyPath, std::vector<RegistryValue>& values)
{
    std::shared_ptr<const Node> tree;
    const Node* key = nullptr;
    if (const RegistryStatus status = findKey(hive, keyPath, tree, key); status != RegistryStatus::Ok)
        return status;
    values = key->values;
    return RegistryStatus::Ok;
}

RegistryStatus Registry::getValue(Hive hive, std::string_view keyPath, std::string_view name, RegistryValue& value)
{
    std::shared_ptr<const Node> tree;
    const Node* key = nullptr;
    if (const RegistryStatus status = findKey(hive, keyPath, tree, key); status != RegistryStatus::Ok)
        return status;
    const RegistryValue* found = findValueIn(*key, name);
    if (!found)
        return fail(RegistryStatus::NotFound, "no value \"" + std::string(name) + "\" in key \"" +
                                                  std::string(keyPath) + "\" of " + hivePath(hive).string());
    // Copied out of the shared tree. `value` is written on success only, and the typed getters
    // rely on the same order of steps.
    value = *found;
    return RegistryStatus::Ok;
}

RegistryStatus Registry::getDword(Hive hive, std::string_view keyPath, std::string_view name, std::uint32_t& value)
{
    RegistryValue found;
    if (const RegistryStatus status = getValue(hive, keyPath, name, found); status != RegistryStatus::Ok)
        return status;
    // No conversion is tried: a number stored as text is a WrongType, not a DWORD.
    if (!found.asDword(value))
        return fail(RegistryStatus::WrongType, "value \"" + std::string(name) + "\" is not a DWORD");
    return RegistryStatus::Ok;
}

RegistryStatus Registry::getString(Hive hive, std::string_view keyPath, std::string_view name, std::string& text)
{
    RegistryValue found;
    if (const RegistryStatus status = getValue(hive, keyPath, name, found); status != RegistryStatus::Ok)
        return status;
    if (!found.asString(text))
        return fail(RegistryStatus::WrongType, "value \"" + std::string(name) + "\" is not a string");
    return RegistryStatus::Ok;
}

RegistryStatus Registry::getBinary(Hive hive, std::string_view keyPath, std::string_view name,
                                   std::vector<std::uint8_t>& bytes)
{
    RegistryValue found;
    if (const RegistryStatus status = getValue(hive, keyPath, name, found); status != RegistryStatus::Ok)
        return status;
    // Strict about the type: the raw bytes of a string or a DWORD have to be fetched through
    // getValue().
    if (found.type != RegistryType::Binary)
        return fail(RegistryStatus::WrongType, "value \"" + std::string(name) + "\" is not binary");
    bytes = std::move(found.data);
    return RegistryStatus::Ok;
}

RegistryStatus Registry::findValue(std::string_view keyPath, std::string_view name, RegistryValue& value, Hive* from)
{
    // The user's hive takes precedence over the machine's, for each value by itself: a key may
    // exist in both and the value in only one.
    RegistryStatus status = getValue(Hive::CurrentUser, keyPath, name, value);
    if (status == RegistryStatus::Ok) {
        if (from)
            *from = Hive::CurrentUser;
        return status;
    }
    // Only a missing value leads on to the machine hive. A damaged or unreadable user hive is
    // reported, as falling back would hide that the user's setting was not read.
    if (status != RegistryStatus::NotFound)
        return status;
    status = getValue(Hive::LocalMachine, keyPath, name, value);
    if (status == RegistryStatus::Ok && from)
        *from = Hive::LocalMachine;
    return status;
}

RegistryStatus Registry::findDword(std::string_view keyPath, std::string_view name, std::uint32_t& value)
{
    RegistryValue found;
    // The type is checked after the search, so a user value of another type gives WrongType even
    // if the machine hive holds a proper DWORD under the same name.
    if (const RegistryStatus status = findValue(keyPath, name, found); status != RegistryStatus::Ok)
        return status;
    if (!found.asDword(value))
        return fail(RegistryStatus::WrongType, "value \"" + std::string(name) + "\" is not a DWORD");
    return RegistryStatus::Ok;
}

RegistryStatus Registry::apply(Hive hive, const RegistryBatch& batch)
{
    // Check every path and name before touching the file.
    std::vector<std::vector<std::string>> paths;
    // `paths` gets one entry per change, in the same order; the lambda below pairs the two by
    // index.
    for (const RegistryBatch::Change& change : batch.changes_) {
        std::vector<std::string> parts;
        if (!splitKeyPath(change.keyPath, parts) || parts.size() > kMaxKeyDepth)
            return fail(RegistryStatus::InvalidArgument, "bad key path \"" + change.keyPath.substr(0, 200) + "\"");
        if (hasLineBreak(change.value.name))
            return fail(RegistryStatus::InvalidArgument,
                        "value name with a line break in key \"" + change.keyPath + "\"");
        // DeleteKey needs a last part and a parent; this check is what makes parts.back() and
        // parts.end() - 1 valid further down.
        if (change.kind == RegistryBatch::Kind::DeleteKey && parts.empty())
            return fail(RegistryStatus::InvalidArgument, "the root of a hive cannot be deleted");
        paths.push_back(std::move(parts));
    }
    // Nothing to do, so no lock is taken and no file is created.
    if (batch.changes_.empty())
        return RegistryStatus::Ok;
    const RegistryHiveFile& state = hiveFile(hive);
    // Runs under the hive's locks on a tree freshly read from the file. An error returned from
    // here makes saveChange() stop before it writes, so a batch takes effect as a whole or not at
    // all, even if earlier changes were already made in the tree.
    return modify(hive, [&](Node& root, std::string& why) {
        for (std::size_t i = 0; i < batch.changes_.size(); ++i) {
            const RegistryBatch::Change& change = batch.changes_[i];
            const std::vector<std::string>& parts = paths[i];
            switch (change.kind) {
            case RegistryBatch::Kind::CreateKey:
                walkCreating(root, parts);
                break;
            case RegistryBatch::Kind::SetValue:
                putValue(walkCreating(root, parts), change.value);
                break;
            case RegistryBatch::Kind::DeleteValue: {
                // walk() hands out const nodes; the cast is allowed because `root` itself is not
                // const here. It must not be done on a tree from readTree(), which other threads
                // may share.
                Node* key = const_cast<Node*>(walk(root, parts));
                const bool erased = key && eraseValue(*key, change.value.name);
                if (!erased && change.mustExist) {
                    why = "no value \"" + change.value.name + "\" in key \"" + change.keyPath + "\" of " +
                          state.path.string();
                    return RegistryStatus::NotFound;
                }
                break;
            }
            case RegistryBatch::Kind::DeleteKey: {
                // For A\B\C this is A\B: the key is removed from its parent's map, and its values
                // and everything below it go along.
                std::vector<std::string> parentPath(parts.begin(), parts.end() - 1);
                Node* parent = const_cast<Node*>(walk(root, parentPath));
                const Node* key = parent ? findChild(*parent, parts.back()) : nullptr;
                if (!key) {
                    if (change.mustExist) {
                        why = "no key \"" + change.keyPath + "\" in " + state.path.string();
                        return RegistryStatus::NotFound;
                    }
                    break;
                }
                parent->children.erase(fold(key->name));
                break;
            }
            }
        }
        return RegistryStatus::Ok;
    });
}

RegistryStatus Registry::createKey(Hive hive, std::string_view keyPath)
{
    RegistryBatch batch;
    batch.createKey(keyPath);
    return apply(hive, batch);
}

RegistryStatus Registry::setValue(Hive hive, std::string_view keyPath, RegistryValue value)
{
    RegistryBatch batch;
    batch.setValue(keyPath, std::move(value));
    return apply(hive, batch);
}

RegistryStatus Registry::setDword(Hive hive, std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    return setValue(hive, keyPath, RegistryValue::dword(std::string(name), value));
}

RegistryStatus Registry::setString(Hive hive, std::string_view keyPath, std::string_view name, std::string_view text)
{
    return setValue(hive, keyPath, RegistryValue::string(std::string(name), text));
}

RegistryStatus Registry::setBinary(Hive hive, std::string_view keyPath, std::string_view name,
                                   std::vector<std::uint8_t> bytes)
{
    return setValue(hive, keyPath, RegistryValue::binary(std::string(name), std::move(bytes)));
}

RegistryStatus Registry::deleteValue(Hive hive, std::string_view keyPath, std::string_view name)
{
    RegistryBatch batch;
    batch.deleteValue(keyPath, name);
    // The single-call form reports NotFound for a missing value, where a batch passes over it.
    // apply() reads the flag after the change was recorded.
    batch.changes_.back().mustExist = true;
    return apply(hive, batch);
}

RegistryStatus Registry::deleteKey(Hive hive, std::string_view keyPath)
{
    RegistryBatch batch;
    batch.deleteKey(keyPath);
    batch.changes_.back().mustExist = true;
    return apply(hive, batch);
}

RegistryStatus Registry::copyTree(Hive fromHive, std::string_view fromKey, Hive toHive, std::string_view toKey,
                                  bool overwrite)
{
    // Keeps the source alive through the save below. It is a snapshot apart from the tree being
    // changed, so a key can be copied to a place beneath itself without the copy feeding on its
    // own output.
    std::shared_ptr<const Node> tree;
    const Node* source = nullptr;
    if (const RegistryStatus status = findKey(fromHive, fromKey, tree, source); status != RegistryStatus::Ok)
        return status;
    std::vector<std::string> destinationPath;
    if (!splitKeyPath(toKey, destinationPath))
        return fail(RegistryStatus::InvalidArgument, "bad key path \"" + std::string(toKey) + "\"");
    return modify(toHive, [&](Node& root, std::string&) {
        // Without `overwrite`, a destination key that exists is left as it is, and the call still
        // succeeds.
        if (!overwrite && walk(root, destinationPath))
            return RegistryStatus::Ok;
        copyInto(*source, walkCreating(root, destinationPath), overwrite);
        return RegistryStatus::Ok;
    });
}

// Saves one change: lock, re-read, apply, write a temporary file, fsync, rename, unlock.
namespace {

/// The lock of a hive's saves, on "<hive>.lock": held while the object lives.
class HiveLock {
public:
    // Opens the file but does not lock it yet; take() does that. `path_` has to be declared before
    // `fd_`, as members are initialised in that order and the open uses it. The destructor closes
    // the descriptor, which releases the lock; the lock file itself stays, so that all savers lock
    // the same one.
    explicit HiveLock(const RegistryHiveFile& state) :
        path_(state.path.string() + ".lock"),
        fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, state.newFileMode))
    {
    }
    /// False with `message` set when the lock file cannot be opened or locked.
    bool take(std::string& message)
    {
        if (fd_.get() < 0) {
            message = path_ + ": cannot open the lock file: " + std::strerror(errno);
            return false;
        }
        // Waits until the present holder is done, without a time limit. A signal that interrupts
        // the wait only makes it start again.
        while (flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                message = path_ + ": cannot lock: " + std::strerror(errno);
                return false;
            }
        }
        return true;
    }

private:
    std::string path_;
    FileDescriptor fd_;
};

RegistryStatus saveChange(RegistryHiveFile& state,
                          const std::function<RegistryStatus(RegistryKeyNode&, std::string&)>& change,
                          std::string& message)
{
    // The thread lock is taken before the file lock, here and in setAsideDamaged(). Keep that
    // order: taken the other way round in one place, two threads could wait for each other.
    std::lock_guard<std::mutex> threads(state.guard);
    const std::filesystem::path folder = state.path.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        message = folder.string() + ": cannot create the hive's folder: " + error.message();
        return RegistryStatus::IoError;
    }
    // The lock file, not the hive, carries the lock: the hive is replaced by each save.
    HiveLock lock(state);
    if (!lock.take(message))
        return RegistryStatus::IoError;

    // Read from the file under the lock and not taken from the cache, so a change another process
    // saved in the meantime is part of what gets written.
    auto root = std::make_shared<Node>();
    mode_t mode = state.newFileMode;
    {
        FileDescriptor current(::open(state.path.c_str(), O_RDONLY | O_CLOEXEC));
        if (current.get() >= 0) {
            struct stat info { };
            // Keeps the permission bits the hive has now, since the rename puts a new file in its
            // place.
            if (fstat(current.get(), &info) == 0)
                mode = info.st_mode & 07777;
            const RegistryStatus status =
                loadHiveFile(current.get(), state.path, state.rootName, state.shortRoot, *root, message);
            // A damaged or unreadable hive stops the save. Going on with an empty tree would
            // replace everything the file still holds.
            if (status != RegistryStatus::Ok)
                return status;
        } else if (errno != ENOENT) {
            message = state.path.string() + ": cannot open: " + std::strerror(errno);
            return RegistryStatus::IoError;
        }
    }
    // Nothing has been written so far, so a change that fails leaves the hive as it was.
    if (const RegistryStatus status = change(*root, message); status != RegistryStatus::Ok)
        return status;

    const std::string text = serialise(*root, state.rootName);
    // Named after this process, so the next save removes what a killed one left.
    std::filesystem::path temporary;
    std::string notMade;
    FileDescriptor out(createTemporaryBeside(state.path, ".saving", temporary, notMade));
    if (out.get() < 0) {
        message = folder.string() + ": cannot create a temporary file: " + notMade;
        return RegistryStatus::IoError;
    }
    // fchmod sets the exact mode, which the umask does not touch. The fsync comes before the
    // rename, so that after a crash the hive's name does not stand for a file whose content never
    // reached the disk.
    const bool written = fchmod(out.get(), mode) == 0 && writeAll(out.get(), text) && fsync(out.get()) == 0;
    const int writeError = errno;
    // Each step runs only if those before it succeeded, and the old hive stays untouched until the
    // rename, which swaps the files in one step. If writing failed, `out` still owns the
    // descriptor and closes it.
    if (!written || ::close(out.release()) != 0 || std::rename(temporary.c_str(), state.path.c_str()) != 0) {
        // Picked before the unlink, which may change errno: the saved value if writing failed,
        // otherwise the one left by close or rename.
        const int saved = written ? errno : writeError;
        ::unlink(temporary.c_str());
        message = state.path.string() + ": cannot save: " + std::strerror(saved);
        return RegistryStatus::IoError;
    }
    // Make the rename itself durable.
    FileDescriptor folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failure is not reported here: the new hive is already in place under its name.
    if (folderFd.get() >= 0)
        fsync(folderFd.get());

    struct stat info { };
    // The tree just written becomes the cache, so the next read need not parse it again. The lock
    // is still held, so no other save through this code can have put a different file there.
    if (stat(state.path.c_str(), &info) == 0) {
        state.cached = std::move(root);
        state.cachedIdentity = identityOf(info);
        state.cacheValid = true;
    } else {
        state.cacheValid = false;
    }
    return RegistryStatus::Ok;
}

} // namespace

RegistryStatus Registry::setAsideDamaged(Hive hive, std::filesystem::path& keptAs, std::string& reason)
{
    // Both stay empty unless a hive is really moved, so an Ok with an empty `keptAs` means there
    // was nothing to set aside.
    keptAs.clear();
    reason.clear();
    RegistryHiveFile& state = hiveFile(hive);
    std::lock_guard<std::mutex> threads(state.guard);
    std::string message;
    HiveLock lock(state);
    // Without a folder there is no hive and nothing to set aside.
    std::error_code missing;
    if (!std::filesystem::exists(state.path, missing))
        return RegistryStatus::Ok;
    if (!lock.take(message))
        return fail(RegistryStatus::IoError, message);
    FileDescriptor current(::open(state.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (current.get() < 0)
        return errno == ENOENT
                   ? RegistryStatus::Ok
                   : fail(RegistryStatus::IoError, state.path.string() + ": cannot open: " + std::strerror(errno));
    Node root;
    // Parsed again under the lock, because another process may have replaced or moved the file
    // since the caller met the damage.
    const RegistryStatus status =
        loadHiveFile(current.get(), state.path, state.rootName, state.shortRoot, root, message);
    // Only BadHive counts as damage. A file that could not be read stays where it is, as its
    // content may be in order.
    if (status != RegistryStatus::BadHive)
        return status == RegistryStatus::Ok ? status : fail(status, message);
    // A hard link under a new name never replaces a file there; then the hive's own name goes.
    constexpr int kNames = 1000;
    // Tries the hive's name with .damaged.1, then .damaged.2 and so on up to .damaged.1000, and
    // takes the first that is free.
    for (int n = 1; n <= kNames; ++n) {
        const std::filesystem::path candidate = state.path.string() + ".damaged." + std::to_string(n);
        if (::link(state.path.c_str(), candidate.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return fail(RegistryStatus::IoError, state.path.string() + ": cannot keep it as " + candidate.string() +
                                                     ": " + std::strerror(errno));
        }
        if (::unlink(state.path.c_str()) != 0) {
            // Saved before the new link is taken away again, which may change errno. The hive is
            // then back under its one old name.
            const int saved = errno;
            ::unlink(candidate.c_str());
            return fail(RegistryStatus::IoError,
                        state.path.string() + ": cannot move it aside: " + std::strerror(saved));
        }
        // The next read finds no file and returns an empty tree; the next save starts a new hive.
        state.cacheValid = false;
        keptAs = candidate;
        reason = message;
        return RegistryStatus::Ok;
    }
    return fail(RegistryStatus::IoError, state.path.string() + ": cannot keep it aside: every name is taken");
}

// The one way by which apply() and copyTree() change a hive. saveChange() has no access to the
// Registry object, so it returns its message and the message is stored here.
RegistryStatus Registry::modify(Hive hive, const Modification& change)
{
    std::string message;
    const RegistryStatus status = saveChange(hiveFile(hive), change, message);
    return status == RegistryStatus::Ok ? status : fail(status, message);
}

} // namespace platform
