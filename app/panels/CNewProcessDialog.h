// The question the Detail panel asks before it adds a process: which kind (roughing, finishing,
// drilling) and which name. The dialog proposes a numbered name per kind, offers drilling only
// for block stock, and refuses a kind without usable tools, an empty or invalid name and a name
// another process of the job has. While it is open it holds the next file and name number of
// every kind in the job's project; on OK it gives back those of the kinds not chosen, and the
// opener gives back the rest.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class CCarvonaDoc;
class QLabel;
class QLineEdit;
class QRadioButton;

class CNewProcessDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdPictureRough = 1142,
        kIdPictureFinish = 1143,
        kIdPictureDrill = 1312,
        kIdRough = 1062,
        kIdFinish = 1063,
        kIdDrill = 1064,
        kIdName = 1139,
        kIdOk = 1,
        kIdCancel = 2,
    };

    /// Draws the numbers of the three kinds from `document`'s project at once.
    explicit CNewProcessDialog(CCarvonaDoc* document, QWidget* parent = nullptr);

    /// The OK button: checks in order, each refusal shown and the dialog kept; on success the
    /// numbers of the other kinds go back and the dialog ends with IDOK.
    void OnOK();
    /// The chosen kind: 0 roughing, 1 finishing, 2 drilling.
    [[nodiscard]] std::int32_t GetKind() const { return m_nKind; }
    [[nodiscard]] std::string GetProcessName() const { return m_strName; }
    /// "<stem><name number + 1>" of `kind`.
    [[nodiscard]] std::string DefaultName(std::int32_t kind) const;

    std::array<std::string, 3> m_namePrefixes;
    std::array<std::int32_t, 3> m_fileIndexes{};
    std::array<std::int32_t, 3> m_nameIndexes{};

private:
    void onKind(std::int32_t kind);
    [[nodiscard]] bool hasDrills() const;

    CCarvonaDoc* m_pDocument;
    std::int32_t m_nKind = 0;
    std::string m_strName;
    QLineEdit* m_pName;
    QRadioButton* m_pRough;
    QRadioButton* m_pFinish;
    QRadioButton* m_pDrill;
    QLabel* m_pDrillPicture;
};
