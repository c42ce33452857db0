// The small calculator behind the panel's coordinate fields: the four basic operations, unary
// minus, parentheses and decimal numbers with exponents, so that an operator can type "12.5*2"
// or "=100/3" where a number is asked for.
#pragma once

#include <string>

class CExprParser {
public:
    /// Evaluates `text` (one leading "=" is skipped; characters after a complete expression are
    /// ignored). True with `value` set on success; false with `value` unchanged on an error,
    /// and errorMessage() then holds "divide by 0", ") expected" or nothing (no number where
    /// one was expected).
    [[nodiscard]] bool evaluate(double& value, const std::string& text);
    [[nodiscard]] const std::string& errorMessage() const { return error_; }

private:
    double sum();
    double product();
    double unary();
    double factor();
    double number();
    double raiseError(const char* message);
    /// The next character that is not white space, into the lookahead (0 at the end).
    void readToken();
    int get();
    void unget();

    std::string error_;
    bool ok_ = true;
    int lookahead_ = 0;
    const std::string* text_ = nullptr;
    std::size_t at_ = 0;
};
