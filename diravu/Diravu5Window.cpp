/*
 * Ignores each close request until allowClose has been called, and accepts them from then on.
 */
#include "Diravu5Window.h"

#include <QCloseEvent>

Diravu5Window::Diravu5Window(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("diravu5"));
}

void Diravu5Window::closeEvent(QCloseEvent* event)
{
    if (closable_)
        event->accept();
    else
        event->ignore();
}
