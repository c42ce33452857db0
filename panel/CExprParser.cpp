// Recursive descent over the field's text; the lookahead holds the character after the last
// factor read, which is the operator its caller looks at.
#include "panel/CExprParser.h"

#include <cctype>
#include <cstdint>

namespace {

/// Digits go into the mantissa while it stays at or below this; further ones only move the
/// decimal exponent, so a long number keeps its magnitude and never wraps.
constexpr std::uint32_t kMantissaLimit = 268435455;

constexpr double kPowersOfTen[21] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                     1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool CExprParser::evaluate(double& value, const std::string& text)
{
    error_.clear();
    ok_ = true;
    text_ = &text;
    at_ = 0;
    lookahead_ = 0;
    if (!text.empty() && text[0] == '=')
        at_ = 1;
    const double result = sum();
    text_ = nullptr;
    if (ok_)
        value = result;
    return ok_;
}

int CExprParser::get()
{
    if (at_ >= text_->size()) {
        ++at_; // so that unget() after the end stays at the end
        return 0;
    }
    return static_cast<unsigned char>((*text_)[at_++]);
}

void CExprParser::unget()
{
    if (at_ > 0)
        --at_;
}

void CExprParser::readToken()
{
    int c = get();
    while (c != 0 && std::isspace(c))
        c = get();
    lookahead_ = c;
}

double CExprParser::raiseError(const char* message)
{
    error_ = message;
    ok_ = false;
    return 0.0;
}

double CExprParser::sum()
{
    double v = product();
    while (lookahead_ == '+' || lookahead_ == '-') {
        if (lookahead_ == '+')
            v += product();
        else
            v -= product();
    }
    return v;
}

double CExprParser::product()
{
    double v = unary();
    while (lookahead_ == '*' || lookahead_ == '/') {
        if (lookahead_ == '*') {
            v *= unary();
        } else {
            const double d = unary();
            if (d == 0.0) { // EXACT: only a true zero cannot divide
                raiseError("divide by 0");
                return v;
            }
            v /= d;
        }
    }
    return v;
}

double CExprParser::unary()
{
    readToken();
    if (lookahead_ == '-')
        return -unary();
    unget();
    return factor();
}

double CExprParser::factor()
{
    readToken();
    double v = 0.0;
    if (lookahead_ == '(') {
        v = sum();
        if (lookahead_ != ')') {
            lookahead_ = 0;
            return raiseError(") expected");
        }
    } else {
        unget();
        v = number();
    }
    readToken();
    return v;
}

double CExprParser::number()
{
    int c = get();
    while (c != 0 && c < '!')
        c = get();
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = get();
    }
    if (!isDigit(c) && c != '.') {
        unget();
        return raiseError("");
    }
    std::uint32_t mantissa = 0;
    int exponent = 0;
    for (; isDigit(c); c = get()) {
        if (mantissa <= kMantissaLimit)
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
        else
            ++exponent;
    }
    if (c == '.') {
        for (c = get(); isDigit(c); c = get()) {
            if (mantissa <= kMantissaLimit) {
                mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
                --exponent;
            }
        }
    }
    if (c == 'E' || c == 'e') {
        c = get();
        bool negativeExponent = false;
        if (c == '-' || c == '+') {
            negativeExponent = c == '-';
            c = get();
        }
        int written = 0;
        for (; isDigit(c); c = get()) {
            if (written < 100000) // beyond any double's range already; keeps the sum in range
                written = written * 10 + (c - '0');
        }
        exponent += negativeExponent ? -written : written;
    }
    unget();
    double value = mantissa;
    if (exponent != 0) {
        int t = exponent + 10;
        for (; t < 0; ++t)
            value *= 0.1;
        for (; t > 20; --t)
            value *= 10.0;
        value *= kPowersOfTen[t];
    }
    return negative ? -value : value;
}
