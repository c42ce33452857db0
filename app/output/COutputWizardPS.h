// The output wizard: the modal sheet through which a job is cut. Its pages walk through mounting
// the tools, measuring their length, setting the origin, starting (where every process is posted
// and sent by the configured machine's route), turning the stock for its other side and the end.
// The pages share the run's progress through the sheet: which process is next, how many went
// out, and whether a tool change or the other face stopped the last click.
#pragma once

#include "app/document/CAtcStock.h"
#include "app/settings/CTSYPropSheet.h"
#include "app/document/CUserSettings.h"

#include <QPixmap>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string>

class CCarvonaDoc;
class COutputWizardPP1;
class COutputWizardPP2;
class COutputWizardPP3;
class COutputWizardPP4;
class COutputWizardPP5;
class COutputWizardPP6;
class CVLRMachine;
class QLabel;
class TAVFile;
class TAVProject;

/// A tool list whose columns keep their widths.
class CToolList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CToolList(QWidget* parent = nullptr);
    /// With a stock number, row `row` shows "No. <stock>", the name and the length; without one
    /// (0), a row in front shows the name and the length.
    void AddRow(int row, std::int32_t stockNo, const std::string& toolName, double lengthMm);
};

class COutputWizardPS : public CTSYPropSheet {
    Q_OBJECT
public:
    /// Page positions of a full run.
    enum PagePosition : int { kTools = 0, kToolLength = 1, kOrigin = 2, kStart = 3, kSecondSide = 4, kFinish = 5 };

    /// `caption` is not shown (wizard mode); `folder` is where a file-output machine writes.
    COutputWizardPS(CCarvonaDoc* document, const QString& caption, QWidget* parent = nullptr, int firstPage = 0,
                    const QString& folder = {});
    ~COutputWizardPS() override;
    COutputWizardPS(const COutputWizardPS&) = delete;
    COutputWizardPS& operator=(const COutputWizardPS&) = delete;

    /// File-only output: the second-side and tool-length pages go; without a tool changer the
    /// tool page too, and the run opens on the origin page.
    void SetFileOutputMode(bool on);
    void SetUsedTools(const CUsedToolList& tools) { m_UsedTools = tools; }

    [[nodiscard]] CCarvonaDoc* Document() const { return m_pDocument; }
    [[nodiscard]] TAVFile* Job() const;
    [[nodiscard]] TAVProject* Project() const;
    [[nodiscard]] CUserSettings& Settings() { return m_Settings; }
    [[nodiscard]] const CMachineConfig& Machine() const { return m_Settings.machine; }
    [[nodiscard]] CVLRMachine& Facade() { return *m_pMachine; }
    [[nodiscard]] const CUsedToolList& UsedTools() const { return m_UsedTools; }
    /// The sheet index of page `position` (-1 once removed).
    [[nodiscard]] int IndexOf(PagePosition position) const;
    [[nodiscard]] CPropertyPage* PageAt(PagePosition position) const;
    /// Moves the process index past processes whose output flag is off.
    void SkipDisabledProcesses();
    /// Every page stores itself as the last active page when it is left.
    void NoteLeaving(CPropertyPage* page);

    std::int32_t m_nProcessIndex = 0;
    std::int32_t m_nOutputCount = 0;
    std::int32_t m_nOutputTotal = 0;
    bool m_bRestart = false;
    bool m_bSecondSide = false;
    QString m_strFolder;
    std::int32_t m_nOriginChoice = 0;
    std::int32_t m_nFinishPage = kFinish;
    bool m_bFileOnly = false;
    /// The command files written for the user (to files or a folder), in order: the finish page
    /// names them.
    std::vector<std::string> m_writtenFiles;
    CPropertyPage* m_pLastActive = nullptr;
    int m_nLastActive = -1;

private:
    CCarvonaDoc* m_pDocument;
    CUserSettings m_Settings;
    std::unique_ptr<CVLRMachine> m_pMachine;
    CUsedToolList m_UsedTools;
    std::array<CPropertyPage*, 6> m_pages{};
    /// Pages taken out of the sheet, owned here from then on.
    std::array<std::unique_ptr<CPropertyPage>, 6> m_removed;
};

/// The picture of a wizard page: it stands for a bitmap of the pictures of the machine and tools.
class CWizardPicture {
public:
    explicit CWizardPicture(QWidget* page);
    void Show(int bitmapId);
    /// The picture of bitmap `bitmapId`, or a sketch of the machine's table and spindle for a
    /// bitmap the program has no picture for.
    [[nodiscard]] static QPixmap Picture(int bitmapId);
    [[nodiscard]] int Id() const { return m_nId; }
    [[nodiscard]] QLabel* Label() const { return m_pLabel; }

private:
    QLabel* m_pLabel;
    int m_nId = 0;
};
