// The clamp-type questions of the jewellery models while a model is imported: a radio group of
// clamp types (each a table id and a rotary unit id of the machine configuration) and the
// model-centre-as-origin check box (1250), the inverse of the application's no-shift flag.
// Choosing another type rewrites the configured machine and reloads its information.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QRadioButton;
class CUserSettings;

namespace gui {
class FileService;
}

/// What the dialogs read and change outside themselves; every member may be empty.
struct ClampContext {
    CUserSettings* settings = nullptr;
    /// The application's no-shift flag.
    bool* appNoShift = nullptr;
    /// The application's gemworks flag (cleared by the Willow dialog).
    bool* gemworks = nullptr;
    /// Stores and saves a changed configuration.
    std::function<bool(const CUserSettings&)> commit;
    /// Shows the configuration now in force where the window names the machine (its rotary
    /// unit and changer in the status bar); called after a change was committed.
    std::function<void()> showMachine;
};

class CClampDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kIdCentreOrigin = 1250 };
    struct Type {
        int control;
        const char* text;
        int table;
        int rotary;
    };

    ~CClampDialog() override;

    [[nodiscard]] bool NoShift() const;
    [[nodiscard]] QCheckBox* CentreOrigin() const { return m_pCentre; }
    [[nodiscard]] QRadioButton* Radio(int choice) const { return m_radios[static_cast<std::size_t>(choice)]; }
    [[nodiscard]] int Choice() const;
    [[nodiscard]] bool Changed() const { return m_changed; }

    /// The clamp types in group order for either model.
    [[nodiscard]] static const std::vector<Type>& Types(bool willow);
    /// The choice a configuration stands for.
    [[nodiscard]] static int ChoiceFor(bool willow, int tableId, int rotaryId);

    /// Runs the dialog of machine `machineId` (9 and 10: Willow, else Hawthorn) through `files`;
    /// true and the no-shift choice on OK.
    static bool Ask(gui::FileService& files, QWidget* parent, int machineId, bool& noShift,
                    const ClampContext& context);

    void accept() override;

protected:
    CClampDialog(const QString& caption, bool willow, const ClampContext& context, QWidget* parent);

private:
    void onRadio(int choice);

    bool m_willow;
    ClampContext m_context;
    QCheckBox* m_pCentre;
    std::vector<QRadioButton*> m_radios;
    int m_initialChoice = 0;
    bool m_changed = false;
};

/// Machines 9 and 10.
class CWillowClamp : public CClampDialog {
    Q_OBJECT
public:
    explicit CWillowClamp(const ClampContext& context, QWidget* parent = nullptr) :
        CClampDialog("Willow クランプ選択", true, context, parent)
    {
    }
};

/// Machine 11.
class CHawthornClamp : public CClampDialog {
    Q_OBJECT
public:
    explicit CHawthornClamp(const ClampContext& context, QWidget* parent = nullptr) :
        CClampDialog("Hawthorn クランプ選択", false, context, parent)
    {
    }
};
