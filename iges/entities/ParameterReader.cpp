// Sequential reading of parameter fields.
#include "iges/entities/ParameterReader.h"

#include "iges/file/SgIges.h"

#include <algorithm>

// Walks one cursor, p_, through an owned copy of the parameter text, one field per call. Each read
// gets the value and its length from SgIges, then steps past the field and its delimiter, so calls
// must follow the field order. buffer_ is declared before p_, so it is already filled when the
// cursor is taken from it.
ParameterReader::ParameterReader(std::string buffer) : buffer_(std::move(buffer)), p_(buffer_.c_str()) { }

// Consumes the field it compares, so a second call would test the next one.
bool ParameterReader::typeIs(int type)
{
    return integer() == type;
}

int ParameterReader::integer()
{
    int length = 0, status = 0;
    const int value = SgIges::getIntegerParameter(p_, length, status);
    p_ = SgIges::nextParameterPointer(p_, length);
    return value;
}

double ParameterReader::real()
{
    int length = 0, status = 0;
    const double value = SgIges::getDoubleParameter(p_, length, status);
    p_ = SgIges::nextParameterPointer(p_, length);
    return value;
}

UtString ParameterReader::string()
{
    int length = 0, status = 0;
    const char* text = SgIges::getHollerithParameter(p_, length, status);
    UtString value(text);
    // A field that is not a Hollerith string still ends at its delimiter.
    if (!text) {
        int rest = 0;
        SgIges::getDelimitedParameter(p_, rest);
        // An overrunning Hollerith count has already set length to the end of the text; the larger
        // value keeps that.
        length = std::max(length, rest);
    }
    p_ = SgIges::nextParameterPointer(p_, length);
    return value;
}

void ParameterReader::reals(UtDoubleArray& out, int count)
{
    out.resize(count);
    for (int i = 0; i < count; ++i)
        out[i] = real();
}

void ParameterReader::integers(UtIntArray& out, int count)
{
    out.resize(count);
    for (int i = 0; i < count; ++i)
        out[i] = integer();
}

int ParameterReader::fieldsLeft() const
{
    if (*p_ == '\0')
        return 0;
    int fields = 1;
    for (const char* c = p_; *c && *c != SgIges::delim_record; ++c)
        if (*c == SgIges::delim_parameter)
            ++fields;
    return fields;
}

int ParameterReader::checkedCount(int count, int fieldsPerItem, bool& capped) const
{
    capped = false;
    if (count < 0) {
        capped = true;
        return 0;
    }
    // With 10 fields left and 3 per item, 3 items fit, so a count of 5 becomes 3.
    const int most = fieldsLeft() / std::max(1, fieldsPerItem);
    if (count > most) {
        capped = true;
        return most;
    }
    return count;
}
