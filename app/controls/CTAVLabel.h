// The boxes of the output wizard's grid: a white field with a one-pixel line along its top and
// left edges (the bottom and right run along the next box's edges, outside this one).
#pragma once

#include <QLabel>

#include <cstdint>

class CTAVLabel : public QLabel {
    Q_OBJECT
public:
    explicit CTAVLabel(QWidget* parent = nullptr) : QLabel(parent) { }

    /// Packed RGB colours of the field and the line.
    std::uint32_t m_crBackground = 0xFFFFFF;
    std::uint32_t m_crLine = 0x000000;

protected:
    void paintEvent(QPaintEvent* event) override;
};
