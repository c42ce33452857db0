// The finish preview picture of the second panel page, painted as a plain static picture.
#pragma once

#include <QLabel>

class CStaticFinishPreview : public QLabel {
    Q_OBJECT
public:
    explicit CStaticFinishPreview(QWidget* parent = nullptr) : QLabel(parent) { }
};
