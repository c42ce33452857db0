// The engine's exceptions, thrown and caught by value: a code, and for a failed cut zone its
// number and height.
#pragma once

class InvCamException {
public:
    explicit InvCamException(int code) : m_code(code) { }
    virtual ~InvCamException() = default;
    [[nodiscard]] int GetCode() const { return m_code; }

private:
    int m_code;
};

/// A CL data write failed (code 4).
class InvCamExceptionCLFile : public InvCamException {
public:
    static constexpr int kCode = 4;
    InvCamExceptionCLFile() : InvCamException(kCode) { }
};

/// The pocket-path pipeline failed for a cut zone (code 200).
class InvCamExceptionCalcCL : public InvCamException {
public:
    static constexpr int kCode = 200;
    InvCamExceptionCalcCL(int zone, double height) : InvCamException(kCode), m_zone(zone), m_height(height) { }
    [[nodiscard]] int GetZone() const { return m_zone; }
    [[nodiscard]] double GetHeight() const { return m_height; }

private:
    int m_zone;
    double m_height;
};
