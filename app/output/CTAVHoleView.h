// The top view inside the pin-hole drilling dialog: the stock, the frames of the job's processes
// and the model as filled rectangles, the planned holes as grey circles with centre crosses, the
// origin and an axis sign. It only draws; the dialog feeds it the holes.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

#include <QColor>
#include <QFont>
#include <QFrame>

#include <vector>

class CCarvonaDoc;
class QPainter;

class CTAVHoleView : public QFrame {
    Q_OBJECT
public:
    explicit CTAVHoleView(QWidget* parent = nullptr);

    void SetDocument(CCarvonaDoc* doc) { m_pDoc = doc; }
    /// Reads the stock, model and frame colours from the settings and makes the font.
    void InitResources();
    void SetHoleRadius(double r) { m_holeRadius = r; }
    /// Replaces the hole centres; the hole box covers every hole. An empty list changes nothing.
    void SetHoles(const std::vector<TPMVec3D>& centres);
    /// Takes the boxes of the document's job. False (and the view stays blank) when there is no
    /// job or it lacks its model, stock or project.
    bool LoadBoxes();
    /// The same from boxes given directly.
    bool LoadBoxes(const TPMBox3D& stock, const TPMBox3D& model, const TPMBox3D& frame);
    /// Pixels per mm and the client pixel of the world origin, from the overall box and the
    /// client height. Boxes without size leave the view blank.
    void ComputeScale();

    double Scale() const { return m_scale; }
    bool IsValid() const { return m_valid; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint toScreen(double x, double y) const;
    void fillBox(QPainter& p, const TPMBox3D& box, const float rgb[3]) const;

    CCarvonaDoc* m_pDoc = nullptr;
    TPMBox3D m_stockBox, m_frameBox, m_modelBox, m_holeBox, m_allBox;
    float m_frameColour[3] = {0, 0, 0};
    float m_modelColour[3] = {0, 0, 0};
    float m_stockColour[3] = {0, 0, 0};
    bool m_valid = false;
    int m_originPenWidth = 2;
    QFont m_font;
    double m_scale = 1.0;
    int m_cx = 0;
    int m_cy = 0;
    std::vector<TPMVec3D> m_holes;
    double m_holeRadius = 0.0;
};
