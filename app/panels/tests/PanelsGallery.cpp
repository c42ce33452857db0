// Renders the "2nd" step page with its step buttons and a set of answers into a PNG, for the
// picture of the panels in docs/screenshots.  Usage: carvona-panels-gallery <output.png>
#include "app/panels/CMainPP1.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/tests/PanelTestSupport.h"

#include "app/gui/ControlMap.h"

#include <QApplication>
#include <QRadioButton>
#include <QStackedWidget>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: carvona-panels-gallery <output.png>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "carvona-panels-gallery";
    app::test::TestSettingsHost host;
    host.settings.machine.rotation_id = 2;
    host.settings.machine.cylinder_stock = true;
    app::test::PanelDocument document;
    document.makeModelJob(folder);
    document.SetStepIndex(2);
    QStackedWidget column;
    CPanelSet::SetAnimationEnabled(false);
    CPanelSet set(&column, &document);
    (void)set.AddPage("1st", new CMainPP1);
    auto* page = new CMainPP2;
    (void)set.AddPage("2nd", page);
    (void)set.SetActive("2nd");
    for (const int id : {CMainPP2::kIdFine, CMainPP2::kIdCurved, CMainPP2::kIdBlock, CMainPP2::kIdBothSides})
        gui::control<QRadioButton>(page, id)->click();
    (void)set.UpdateStepButtons();
    column.resize(330, 720);
    column.show();
    QApplication::processEvents();
    const bool saved = column.grab().save(QString::fromLocal8Bit(argv[1]));
    std::filesystem::remove_all(folder);
    return saved ? 0 : 1;
}
