// A modal section: while any message box, modal dialog or chooser is up, the program refuses
// drops and open requests. The message and chooser services enter the gate around every box.
#pragma once

namespace gui {

class ModalGate {
public:
    virtual ~ModalGate() = default;
    /// A modal box opens.
    virtual void enter() = 0;
    /// It closed.
    virtual void leave() = 0;
};

/// Holds a gate for a scope; a null gate does nothing.
class ModalSection {
public:
    explicit ModalSection(ModalGate* gate) : gate_(gate)
    {
        if (gate_ != nullptr)
            gate_->enter();
    }
    ~ModalSection()
    {
        if (gate_ != nullptr)
            gate_->leave();
    }
    ModalSection(const ModalSection&) = delete;
    ModalSection& operator=(const ModalSection&) = delete;

private:
    ModalGate* gate_;
};

} // namespace gui
