// Dropping one model or project file on the main window: exactly one file of a kind the program
// opens (also through a symbolic link), not from a trash folder, and nothing while a modal box
// or progress dialog of the program is up. The frame opens what is dropped.
#pragma once

#include <QObject>

class CMainFrame;
class QMimeData;

class CTAVDropTarget : public QObject {
    Q_OBJECT
public:
    /// Longest file name taken, in bytes.
    static constexpr int kMaxPathBytes = 260;

    explicit CTAVDropTarget(CMainFrame* frame);
    /// Takes the frame's drag and drop events.
    void Register();

    /// Whether `data` names exactly one acceptable file; with `open` false only tests it, with
    /// `open` true hands it to the frame as well.
    bool CheckDrop(const QMimeData* data, bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bAcceptable = false;
    CMainFrame* m_pFrame;
};
