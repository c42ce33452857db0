// The first-run settings wizard, until its pages are built: one page choosing among the installed
// machines. Finish configures the chosen machine (its first spindle and table, its printer
// queue) on a copy of the settings and commits it; Cancel leaves everything as it was.
#pragma once

#include "app/settings/CUserSettings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;

class CInitialSettingsPS : public QDialog {
    Q_OBJECT
public:
    /// The machine list's control id.
    static constexpr int kMachineListId = 1001;

    /// Edits a copy of `settings`; `commit` stores the finished copy (and answers whether it was
    /// saved).
    CInitialSettingsPS(const QString& caption, const CUserSettings& settings,
                       std::function<bool(const CUserSettings&)> commit, QWidget* parent = nullptr);

    /// The machines offered: those the library knows whose model is installed.
    [[nodiscard]] const std::vector<CTAVIdAndName>& Machines() const { return m_machines; }
    /// Configures machine `index` of the list and commits; false when nothing was committed.
    bool Finish(int index);

    void accept() override;

private:
    CUserSettings m_settings;
    std::function<bool(const CUserSettings&)> m_commit;
    std::vector<CTAVIdAndName> m_machines;
    QListWidget* m_pList;
};
