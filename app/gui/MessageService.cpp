// Message boxes: the gate around every box, and the Qt box with the program's button sets.
#include "app/gui/MessageService.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <vector>

namespace gui {

int MessageService::messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                               DefaultButton defaultButton)
{
    ModalSection section(gate_);
    return show(parent, text, caption, type, defaultButton);
}

namespace {

/// The window a box is centred over: `parent`'s own when it is shown, else the nearest shown
/// window it belongs to. A box over a dialog that is still being filled (not yet shown) would
/// otherwise stand at the screen's top-left corner, away from everything the user looks at.
QWidget* shownOwner(QWidget* parent)
{
    QWidget* owner = parent;
    while (owner != nullptr && !owner->window()->isVisible())
        owner = owner->window()->parentWidget();
    return owner;
}

} // namespace

int QtMessageService::show(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                           DefaultButton defaultButton)
{
    QMessageBox box(shownOwner(parent));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    // The buttons in the order they stand; Qt would otherwise make Yes or OK the default.
    std::vector<QMessageBox::StandardButton> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {QMessageBox::Ok, QMessageBox::Cancel};
        break;
    case MB_YESNOCANCEL:
        buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        break;
    case MB_YESNO:
        buttons = {QMessageBox::Yes, QMessageBox::No};
        break;
    default:
        buttons = {QMessageBox::Ok};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const QMessageBox::StandardButton button : buttons)
        set |= button;
    box.setStandardButtons(set);
    const auto index = static_cast<std::size_t>(defaultButton);
    box.setDefaultButton(buttons[index < buttons.size() ? index : 0]);
    // A box narrower than its caption has the caption cut by the window manager ("Carvo… 1.30"):
    // the box is made at least as wide as the caption with the title bar's buttons beside it.
    // Last of all: setting the icon makes the box's layout anew, without what was added to it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        constexpr int kTitleBarRoomPx = 140;
        const int wanted = box.fontMetrics().horizontalAdvance(caption) * 5 / 4 + kTitleBarRoomPx;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

} // namespace gui
