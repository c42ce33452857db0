// The 3D view's place in the main window. Until the OpenGL view is built it shows the view's
// background (the settings' top and bottom background colours) and forwards nothing.
#pragma once

#include "app/shell/CCarvonaDoc.h"

#include <QWidget>

class CCarvonaView : public QWidget, public CDocumentView {
    Q_OBJECT
public:
    CCarvonaView(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CCarvonaView() override;
    void OnUpdate(int hint) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCarvonaDoc* m_pDocument;
};
