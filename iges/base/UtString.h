// igesconv's text value: an allocated size (length + 1, 0 when cleared) and a text buffer,
// with the operations the importer uses on the kernel's string.
#pragma once

class UtString {
public:
    UtString() = default;
    UtString(const char* text);
    UtString(const char* text, int length);
    UtString(const UtString& other);
    UtString& operator=(const UtString& other);
    UtString& operator=(const char* text);
    ~UtString();

    /// The text; "" for an empty string.
    operator const char*() const { return text_ ? text_ : ""; }
    const char* c_str() const { return *this; }
    int length() const { return size_ > 0 ? size_ - 1 : 0; }
    /// True for a cleared string and for one holding "".
    bool isEmpty() const { return size_ == 0 || (size_ == 1 && text_[0] == '\0'); }
    static int length(const char* text);
    /// Appends `text`.
    void concat(const char* text);
    /// A new[] copy of the text, for the caller to delete[].
    char* stringCopy() const;
    static bool isMatch(const char* a, const char* b);
    char& operator[](int index) { return text_[index]; }

private:
    void assign(const char* text, int length);

    int size_ = 0;
    char* text_ = nullptr;
};
