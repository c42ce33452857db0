// Output to File: the list of command files to send (kept from one run to the next, or the
// files the main program handed over), and their sending: each file is shifted by the
// reference point into a private copy, which goes to the machine's queue as one document.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CPanelDlg;
class CProgressDlg;
class QListWidget;

class COutputDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IDC_DESTINATION = 1027,
        IDC_PORT = 1028,
        IDC_NAMES = 1035,
        IDC_ADD = 1036,
        IDC_DEL = 1037,
        IDC_ALL_DEL = 1038,
        IDC_UP = 1039,
        IDC_DOWN = 1040,
        IDC_PATHS = 1041,
    };
    static constexpr int kMaxEntries = 50;
    /// What the content check says of a file.
    enum FileCheck { FileOk = 0, FileUnreadable = -1, FileWrongFormat = -2 };

    COutputDlg(CPanelDlg& panel, QWidget* parent = nullptr);

    /// Looks at the first 256 bytes of `path`: a command file begins with a blank, ";", ",",
    /// "!", a line end, ESC or ^C and holds "Z", "V", "!" or "MC".
    [[nodiscard]] static FileCheck checkFile(const std::string& path);
    /// The list entry's name for `path`: the part after its last "/".
    [[nodiscard]] static std::string displayName(const std::string& path);

    /// Adds `paths` as Add and a drop do: each checked, reported or appended, up to 50 entries;
    /// then the last entry is selected and the last path's folder becomes the data folder.
    void addFiles(const std::vector<std::string>& paths);
    /// "Output": checks and sends every entry.
    void onOutput();
    /// "Cancel": the saved list goes back to the list as last loaded or saved.
    void onCancel();
    [[nodiscard]] std::vector<std::string> entries() const;

    /// Called with each progress window once it is up (for tests: press its Cancel).
    void setProgressHook(std::function<void(CProgressDlg&)> hook) { progressHook_ = std::move(hook); }

    /// What the panel does when it closes with handed-over files not sent: the list is loaded
    /// and emptied, and the empty list saved.
    static void discardPending(CPanelDlg& panel);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void loadList();
    void saveList();
    void updateButtons();
    void appendEntry(const std::string& path);
    void removeEntry(int row);
    void selectOnly(int row);
    void onAdd();
    void onDelete();
    void onDeleteAll();
    void onUp();
    void onDown();
    void message(int id, const std::string& first = {});
    /// Writes the shifted copy of `path` under a progress window; COffsetCopy's result.
    int writeCopy(const std::string& path, const std::string& name, const std::string& folder, std::string& copy,
                  std::string& refusal);

    CPanelDlg& panel_;
    std::string printerName_;
    int origin_[3] = {};
    bool driverOk_ = false;
    std::vector<std::string> working_;
    QListWidget* names_;
    QListWidget* paths_;
    std::function<void(CProgressDlg&)> progressHook_;
};
