// Checks of a shown window's layout at the interface font: no text of a button or label is cut,
// no two controls side by side overlap, and no label shows a mnemonic mark that leads nowhere.
#pragma once

#include "app/gui/MnemonicLabels.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app::test {

/// A name for failure messages: the class, the control id or text.
inline std::string describe(const QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " " + widget->objectName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += " \"" + button->text().toStdString() + "\"";
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += " \"" + label->text().toStdString() + "\"";
    return name;
}

/// Every visible button and text label below `root` (shown, laid out) has room for its whole
/// text, visible controls with the same parent do not overlap, and a label's mnemonic mark has
/// its buddy.
inline void expectTidyLayout(const QWidget* root)
{
    std::vector<const QWidget*> shown;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow())
            continue;
        shown.push_back(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (button != nullptr && !button->text().isEmpty()) {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << describe(widget) << " is cut";
        } else if (label != nullptr && label->pixmap().isNull() && !label->text().isEmpty()) {
            EXPECT_FALSE(gui::hasMnemonicMark(label->text()) && label->buddy() == nullptr)
                << describe(widget) << " shows a bare mnemonic mark";
            if (label->wordWrap())
                EXPECT_GE(widget->height(), widget->heightForWidth(widget->width())) << describe(widget) << " is cut";
            else
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << describe(widget) << " is cut";
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->parentWidget() == shown[j]->parentWidget() &&
                shown[i]->geometry().intersects(shown[j]->geometry()))
                ADD_FAILURE() << describe(shown[i]) << " overlaps " << describe(shown[j]);
        }
    }
}

} // namespace app::test
