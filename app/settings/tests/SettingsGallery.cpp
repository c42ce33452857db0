// Pictures of the first-run wizard's welcome page and the settings sheet's general page, for
// docs/screenshots, and of the wizard's no-driver page when a third file is named.
// Usage: carvona-settings-gallery <wizard.png> <sheet.png> [no-driver.png]
// Run it under a virtual X server (QT_QPA_PLATFORM=xcb) to see the pages in the desktop's fonts.
#include "app/gui/MnemonicLabels.h"
#include "app/settings/CInitialSettingsPS.h"
#include "app/settings/CSettingsPS.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"

#include <QApplication>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

class GalleryHost final : public SettingsHost {
public:
    CUserSettings* Settings() override { return &settings; }
    CTAVdbCuttingDB* CuttingDB() override { return nullptr; }
    CUserSettings settings;
};

bool shoot(QWidget& window, const char* file)
{
    window.resize(560, 420);
    window.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    return window.grab().save(QString::fromUtf8(file));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: carvona-settings-gallery <wizard.png> <sheet.png> [no-driver.png]\n");
        return 2;
    }
    GalleryHost host;
    SetSettingsHost(&host);
    SettingsServices services;
    services.live = &host.settings;
    bool ok = true;
    {
        CInitialSettingsPS wizard("AA", services, /*configured=*/false);
        wizard.Start();
        ok = shoot(wizard, argv[1]) && ok;
        if (argc == 4) {
            (void)wizard.SetActivePage(CInitialSettingsPS::kNoDriver);
            ok = shoot(wizard, argv[3]) && ok;
        }
    }
    {
        CCarvonaDoc doc;
        CSettingsPS sheet(42849, /*coloursOnly=*/false, services);
        sheet.m_pDoc = &doc;
        sheet.Start();
        ok = shoot(sheet, argv[2]) && ok;
    }
    SetSettingsHost(nullptr);
    return ok ? 0 : 1;
}
