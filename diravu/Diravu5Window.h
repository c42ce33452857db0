#pragma once
// tavdiravu5's main window: created minimised; it shows the run while the worker cuts.

#include <QMainWindow>

class Diravu5Window : public QMainWindow {
    Q_OBJECT
public:
    explicit Diravu5Window(QWidget* parent = nullptr);

protected:
    // The run ends the program, not the user: the window cannot be closed while it goes on.
    void closeEvent(QCloseEvent* event) override;

public:
    void allowClose() { closable_ = true; }

private:
    bool closable_ = false;
};
