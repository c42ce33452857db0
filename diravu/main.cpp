// tavdiravu5: cuts the simulated stock along a CL file. Arguments: link file, input CL, input
// solid, output CL, output solid, then KEY=VALUE overrides. The exit status is the run code
// modulo 256. Errors go to the standard error, the other messages to the standard output.

#include "diravu/lib/ControlSignals.h"
#include "diravu/lib/Messages.h"
#include "diravu/lib/OptimiserRun.h"
#include "diravu/window/CMainFrame.h"
#include "diravu/window/Diravu5Drawing.h"
#include "platform/Registry.h"
#include "platform/TerminationHandler.h"

#include <QApplication>
#include <QMetaObject>

#include <clocale>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    constexpr int kFileArguments = 5;
    if (argc < kFileArguments + 1) {
        // Started by hand without its files: say what it needs rather than end without a word.
        std::cerr << "usage: tavdiravu5 <link file> <input CL file> <input solid> <output CL file> "
                     "<output solid> [KEY=VALUE ...]\n"
                  << "tavdiravu5: " << argc - 1 << " of the " << kFileArguments << " file arguments given\n";
        return tavdiravu::exitStatusForRunCode(tavdiravu::kRunParameterError);
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("pellmark inc."));
    QCoreApplication::setApplicationName(QStringLiteral("CAM"));
    std::setlocale(LC_NUMERIC, "C");

    // A file-size limit fails an output's write as a full disk does: the run says so and leaves
    // the earlier outputs.
    platform::failWritesPastFileSizeLimit();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::Registry registry;
    tavdiravu::OptimiserRun run(std::cout, std::cerr, registry);
    tavdiravu::installControlSignals(run);

    DrawingSwitch drawingSwitch;
    Diravu5Drawing drawing(drawingSwitch);
    run.setObserver(&drawing);
    CMainFrame frame(drawingSwitch, drawing, registry);
    frame.activate();

    int runCode = 0;
    std::thread worker([&] {
        runCode = run.run(arguments);
        // exit() rather than quit(): the window refuses to close while a run is on.
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    tavdiravu::uninstallControlSignals();
    frame.allowClose();
    frame.savePlacement();
    return tavdiravu::exitStatusForRunCode(runCode);
}
