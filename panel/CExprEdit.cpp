#include "panel/CExprEdit.h"

#include "panel/CExprParser.h"

#include "platform/CNumber.h"

#include <QTimer>

bool CExprEdit::evaluateText()
{
    CExprParser parser;
    double value = 0.0;
    if (!parser.evaluate(value, text().toStdString()))
        return false;
    setText(QString::fromStdString(platform::formatC("%.*f", precision_, value)));
    return true;
}

void CExprEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After Qt's own handling, which may place the caret where the mouse went down.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void CExprEdit::focusOutEvent(QFocusEvent* event)
{
    (void)evaluateText();
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}
