// The detail page "Mode" of a process's own item: the kind of the process as a picture and a
// word, and its name, which must be a valid file-name part and unique within the job.
#pragma once

#include "app/panels/CPanelDetail.h"

class QLabel;
class QLineEdit;

class CDetailPP1 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 107;
    enum ControlId { kIdKindPicture = 1169, kIdKindText = 1170, kIdName = 1139 };

    explicit CDetailPP1(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;

    /// Refuses a name with a forbidden character (43090, the text stays) or another process's
    /// name (42859, the edit gets the process's name back).
    bool ValidateName(TAVProcess* process);
    /// Refuses an empty name (43031).
    bool CheckNameNotEmpty();

private:
    void onNameChanged();

    QLabel* m_pKindPicture;
    QLabel* m_pKindText;
    QLineEdit* m_pName;
};
