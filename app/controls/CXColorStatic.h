// Text (or an icon) in colours and a font of its own: the bold captions of the first-run wizard
// and the settings pages.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>

#include <cstdint>

class CXColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CXColorStatic(QWidget* parent = nullptr);

    /// Replaces the font by `font` at weight 700 when bold is set, else 400.
    void SetFont(const QFont& font, bool redraw = true);
    /// Stores bold and sets the control's current font again.
    void SetBold(bool bold, bool redraw = true);
    /// Packed RGB colour.
    void SetBackgroundColor(std::uint32_t colour, bool redraw = true);
    /// Single line and vertically centred (else the text wraps).
    void SetCenterImage(bool centre, bool redraw = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redrawIf(bool redraw);

    QColor m_textColor;
    QColor m_backgroundColor;
    bool m_bBold = false;
    int m_nMarginX = 0;
    int m_nMarginY = 0;
    QIcon m_icon;
    bool m_bCenterImage = false;
};
