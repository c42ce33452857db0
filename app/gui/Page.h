// The one base of every page: workflow panel pages and property-sheet pages alike. A sheet or
// panel set drives it through these calls in the order the owner defines; the base accepts
// everything and does nothing.
#pragma once

#include <QWidget>

namespace gui {

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr) : QWidget(parent) { }

    /// Once, after the page's controls exist: fill them.
    virtual bool OnInitDialog() { return true; }
    /// The page is about to be shown; false refuses.
    virtual bool OnSetActive() { return true; }
    /// The page is about to be left; false keeps it (the page has told the user why).
    virtual bool OnKillActive() { return true; }
    /// The owner commits (OK, Apply, Finish).
    virtual bool OnApply() { return true; }
    /// The owner is about to be cancelled; false refuses.
    virtual bool OnQueryCancel() { return true; }
    /// The data behind the page changed; `reset` asks for a fresh start.
    virtual void UpdatePage(bool reset) { (void)reset; }
};

} // namespace gui
