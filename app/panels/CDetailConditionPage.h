// What the two cutting-condition pages share: the feed and spindle edits checked against the
// configured machine, lengths checked against the process's tool, integers read as the old
// dialogs read them (decimals cut, an empty text 0), and leaving with a question whose Yes
// checks the values before they are written.
#pragma once

#include "app/panels/CPanelDetail.h"

class QGridLayout;
class QLabel;
class QLineEdit;

class CDetailConditionPage : public CPanelDetail {
    Q_OBJECT
public:
    /// Runs the activation again: the database may have changed the values shown.
    void OnCuttingDBChanged() override { (void)OnSetActive(); }
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override { return LeaveAsking() && CPanelDetail::OnKillActive(); }

    /// The leading integer of a text, as C's atoi reads it: "1200.7" 1200, "" 0.
    [[nodiscard]] static int ReadInteger(const QString& text);

protected:
    CDetailConditionPage(int dialogId, CPanelSet* owner, QWidget* parent);

    /// A caption, an edit of at most 10 characters and a unit label in the next row of `grid`.
    QLineEdit* addRow(QGridLayout* grid, const QString& caption, int editId, const QString& unit, int unitId,
                      int captionId = 0);
    /// Connects the filter of an edit: `places` decimals (-1 the length unit's), Apply on.
    void filterOnChange(QLineEdit* edit, int fixedTwo, int places);

    /// Feed and spindle within the configured machine's limits; on a failure the message, the
    /// focus on the edit and false.
    bool checkFeedAndSpindle(QLineEdit* feed, QLineEdit* spindle);
    /// A length of edit `edit` within [low, toolMm + 0.002], or showing `toolMm` exactly as the
    /// page writes it ("%.2lf" in mm; (toolMm + 0.002) / 25.4 with 4 places in inch).
    bool checkToolLength(QLineEdit* edit, double low, double toolMm);
    /// An integer within [low, high] of `unitKind`.
    bool checkInteger(QLineEdit* edit, int low, int high, int unitKind);
    /// Focus on `edit`, its id kept as the failed control; false.
    bool failAt(QLineEdit* edit);
    /// Writes the integer an edit reads as back into it ("%d").
    static void rewriteInteger(QLineEdit* edit);

    /// The three edits both pages have, made by the page.
    void setSharedEdits(QLineEdit* feed, QLineEdit* spindle, QLineEdit* zPitch);
    /// Feed, spindle and Z pitch: shown from, read from the edits, compared with (true when
    /// equal within the change tolerance) and written to `process`.
    void loadShared(const TAVProcess& process);
    void readShared();
    [[nodiscard]] bool sharedEqual(const TAVProcess& process) const;
    void writeShared(TAVProcess& process) const;

    QLineEdit* m_pFeed = nullptr;
    QLineEdit* m_pSpindle = nullptr;
    QLineEdit* m_pZPitch = nullptr;

    /// The page's own values: read (and checked when `check`) into the page; false when a
    /// check failed.
    virtual bool readConditions(TAVProcess* process, bool check) = 0;
    bool CheckBeforeWrite(TAVProcess* process) override { return readConditions(process, /*check=*/true); }

private:
    double m_dFeed = 0.0;
    int m_nSpindle = 0;
    double m_dZPitch = 0.0;
};
