// The splitter of the main window: the 3D view and the panel column. Its bar cannot be moved by
// mouse or keyboard; the panel column sets the widths.
#pragma once

#include <QSplitter>

class CTAVSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CTAVSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};
