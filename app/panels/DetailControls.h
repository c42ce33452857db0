// Small helpers the detail pages share for their radio buttons, lists and pictures.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <initializer_list>
#include <utility>

namespace detail_controls {

/// Checks `button` and clears the others of its group (an exclusive group cannot clear its
/// checked button otherwise).
inline void selectOnly(QRadioButton* button)
{
    if (QButtonGroup* group = button->group()) {
        group->setExclusive(false);
        for (QAbstractButton* other : group->buttons())
            other->setChecked(other == button);
        group->setExclusive(true);
    } else {
        button->setChecked(true);
    }
}

/// A list filled with `texts` (entry data: the stored value).
inline void fill(QComboBox* list, std::initializer_list<std::pair<QString, int>> entries)
{
    list->clear();
    for (const auto& [text, value] : entries)
        list->addItem(text, value);
}

inline void enable(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(on);
}

} // namespace detail_controls
