// Asks how far the polygons of an imported surface model may lie from the surface: eleven
// distances on a slider (control 1295), the last choice kept for the program's run.
#pragma once

#include <QDialog>

#include <vector>

class QSlider;

namespace gui {
class FileService;
}

class CConvTolDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kIdSlider = 1295, kIdPicture = 1297 };

    explicit CConvTolDialog(QWidget* parent = nullptr);

    /// The slider's distances, position 0 (0.1 mm) to 10 (0.001 mm).
    [[nodiscard]] static std::vector<double> Distances();
    /// Runs the dialog through `files`; true and the chosen distance (mm) on OK.
    static bool Ask(gui::FileService& files, QWidget* parent, double& toleranceMm);

    [[nodiscard]] QSlider* Slider() const { return m_pSlider; }
    /// The result: 0.05 until OK.
    double m_dTolerance = 0.05;

    void accept() override;

private:
    QSlider* m_pSlider;
};
