// Message boxes through one injected service: no logic opens a modal loop itself. The program
// shows Qt message boxes; tests script the answers and read back the exact texts.
#pragma once

#include "app/gui/DialogResult.h"
#include "app/gui/ModalGate.h"

#include <QString>

class QWidget;

namespace gui {

class MessageService {
public:
    /// `gate`, when given, is held while every box is up.
    explicit MessageService(ModalGate* gate = nullptr) : gate_(gate) { }
    virtual ~MessageService() = default;

    void setGate(ModalGate* gate) { gate_ = gate; }

    /// Shows `text` under `caption` with the buttons and icon of `type` (MessageBoxType) inside
    /// the modal gate, Enter pressing `defaultButton` (a button the type does not have falls back
    /// to the first); returns the answer (IDOK, IDCANCEL, IDYES, IDNO).
    int messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                   DefaultButton defaultButton = DefaultButton::First);

protected:
    /// Shows the box and returns the answer; called with the gate held.
    virtual int show(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                     DefaultButton defaultButton) = 0;

private:
    ModalGate* gate_;
};

/// QMessageBox.
class QtMessageService final : public MessageService {
public:
    using MessageService::MessageService;

protected:
    int show(QWidget* parent, const QString& text, const QString& caption, unsigned type,
             DefaultButton defaultButton) override;
};

} // namespace gui
