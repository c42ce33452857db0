// The colour choices of the settings: a push button showing a rectangle in its colour.
#pragma once

#include <QPushButton>

#include <cstdint>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr) : QPushButton(parent) { }

    /// Packed RGB (0x00BBGGRR).
    [[nodiscard]] std::uint32_t GetColor() const { return m_color; }
    void SetColor(std::uint32_t color)
    {
        m_color = color;
        update();
    }
    /// Lets the user choose the colour (through the program's chooser service), starting from
    /// the button's; true and the colour stored when chosen.
    bool ChooseColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_color = 0;
};
