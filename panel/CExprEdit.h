// A number field that takes a small arithmetic expression: on losing the focus its text is
// evaluated and replaced by the result with the field's number of decimals; a text that is no
// expression stays as typed for the dialog's own check.
#pragma once

#include <QLineEdit>

class CExprEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CExprEdit(QWidget* parent = nullptr) : QLineEdit(parent) { }
    /// Decimals of the result: 3 for mm, 4 for inch, 0 for steps.
    void setPrecision(int decimals) { precision_ = decimals; }
    /// Evaluates the text and writes the result back; false (text unchanged) on an error.
    bool evaluateText();

Q_SIGNALS:
    /// After the field lost the focus and evaluated its text.
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int precision_ = 3;
};
