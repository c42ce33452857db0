// A splitter whose handles ignore the user.
#include "app/shell/CTAVSplitter.h"

CTAVSplitter::CTAVSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(4);
}

QSplitterHandle* CTAVSplitter::createHandle()
{
    QSplitterHandle* handle = QSplitter::createHandle();
    handle->setEnabled(false); // no drag, no keyboard: the column widths are the panel's
    handle->setCursor(Qt::ArrowCursor);
    return handle;
}
