// Round buttons: a circular window with shaded rims and a centred caption, and the round help
// button of the panel pages that shows a question-mark picture instead of a caption.
#pragma once

#include <QImage>
#include <QPushButton>

class CRoundButton : public QPushButton {
    Q_OBJECT
public:
    explicit CRoundButton(QWidget* parent = nullptr);

    [[nodiscard]] QPoint centre() const { return m_ptCentre; }
    [[nodiscard]] int radius() const { return m_nRadius; }

    /// Draws the circle of `radius` around `centre` pixel by pixel, each pixel mixing the bright
    /// `c1` and the dark `c2` by its angle around the centre (light from the top left).
    static void DrawShadedCircle(QPainter& painter, QPoint centre, int radius, const QColor& c1, const QColor& c2);
    /// The same circle in one colour.
    static void DrawFlatCircle(QPainter& painter, QPoint centre, int radius, const QColor& colour);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    /// The two rims of the button's state (flat: black and highlight).
    void paintRims(QPainter& painter);

private:
    QPoint m_ptCentre;
    int m_nRadius = 0;
};

/// The round help button: the pressed (135) or normal (136) question mark inside one shaded rim.
class CRoundButtonQM : public CRoundButton {
    Q_OBJECT
public:
    using CRoundButton::CRoundButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_pressed;
    QImage m_normal;
};
