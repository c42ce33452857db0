// Mnemonic marks of labels: a buddy beside the label, or no mark.
#include "app/gui/MnemonicLabels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace gui {
namespace {

const QRegularExpression& markPattern()
{
    // Half-width or full-width parentheses, as the dialogs write them.
    static const QRegularExpression pattern(QString::fromUtf8("[(（]&[A-Za-z0-9][)）]"));
    return pattern;
}

/// The widget of `item` that a mnemonic can give the focus to: the item's own widget, or the
/// first such widget of a layout item; null when there is none.
QWidget* focusTarget(QLayoutItem* item)
{
    if (item == nullptr)
        return nullptr;
    if (QWidget* widget = item->widget())
        return (widget->focusPolicy() & Qt::TabFocus) != 0 ? widget : nullptr;
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* target = focusTarget(layout->itemAt(i)))
                return target;
        }
    }
    return nullptr;
}

/// The item after `index` in `layout` that a label there reads as its control: the next cell
/// of its row in a grid, the field of its row in a form, the next item in a box.
QLayoutItem* itemBeside(QLayout* layout, int index)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int next = column + columnSpan; next < grid->columnCount(); ++next) {
            if (QLayoutItem* item = grid->itemAtPosition(row, next))
                return item;
        }
        return nullptr;
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::LabelRole ? form->itemAt(row, QFormLayout::FieldRole) : nullptr;
    }
    if (qobject_cast<QBoxLayout*>(layout) != nullptr) {
        for (int next = index + 1; next < layout->count(); ++next) {
            QLayoutItem* item = layout->itemAt(next);
            if (item->spacerItem() == nullptr)
                return item;
        }
    }
    return nullptr;
}

/// The control beside `label` in whichever layout below `layout` holds it, or null.
QWidget* controlBeside(QLayout* layout, QLabel* label)
{
    if (layout == nullptr)
        return nullptr;
    const int index = layout->indexOf(label);
    if (index >= 0)
        return focusTarget(itemBeside(layout, index));
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* control = controlBeside(layout->itemAt(i)->layout(), label))
            return control;
    }
    return nullptr;
}

} // namespace

bool hasMnemonicMark(const QString& text)
{
    return text.contains(markPattern());
}

QString withoutMnemonicMark(const QString& text)
{
    QString plain = text;
    return plain.remove(markPattern());
}

void settleMnemonic(QLabel* label)
{
    if (label->buddy() != nullptr || label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText)
        return;
    const QString text = label->text();
    if (!hasMnemonicMark(text) || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    QWidget* parent = label->parentWidget();
    if (QWidget* control = parent != nullptr ? controlBeside(parent->layout(), label) : nullptr)
        label->setBuddy(control);
    else
        label->setText(withoutMnemonicMark(text));
}

void MnemonicLabels::install()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr ||
        application->findChild<MnemonicLabels*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    application->installEventFilter(new MnemonicLabels(application));
}

bool MnemonicLabels::eventFilter(QObject* watched, QEvent* event)
{
    // Shown, not polished: by then the label sits in its dialog's layout.
    if (event->type() == QEvent::Show) {
        if (auto* label = qobject_cast<QLabel*>(watched))
            settleMnemonic(label);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace gui
