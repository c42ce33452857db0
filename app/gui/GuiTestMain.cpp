// The main of the window tests: headless unless told otherwise, one QApplication for the run.
#include "app/gui/MnemonicLabels.h"
#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/SharedName.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // Child programs that a test starts inherit this too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    gui::MnemonicLabels::install();
    // Named objects of this run only: test programs run side by side and must not share the
    // programs' mutexes, events and sockets.
    const std::string space = "test" + std::to_string(QCoreApplication::applicationPid());
    setenv("CARVONA_OBJECT_NAMESPACE", space.c_str(), 0);
    const bool ownSpace = space == std::getenv("CARVONA_OBJECT_NAMESPACE");
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The programs' named objects of this run go with it.
    platform::NamedMutex::remove("Carvona1.0");
    platform::NamedEvent::remove("ENABLE-DND");
    if (ownSpace)
        platform::removeNamespaceObjects();
    return result;
}
