// What the panel tests share: an application object with scripted boxes (the busy message boxes
// go through it), settings and a condition database of the test's own, and a document whose job
// the test makes.
#pragma once

#include "app/gui/ScriptedServices.h"
#include "app/shell/CCarvonaApp.h"
#include "app/shell/CCarvonaDoc.h"
#include "app/tests/AppTestSupport.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"

#include <memory>

namespace app::test {

/// A document whose job the test makes and reaches.
class PanelDocument : public CCarvonaDoc {
public:
    TAVFile& makeJob()
    {
        m_pTAVFile = std::make_unique<TAVFile>();
        return *m_pTAVFile;
    }
};

/// Scripted boxes through a real application object, then the test's settings host.
struct ScriptedApp {
    ScriptedApp() : app(CCarvonaApp::Services{&messages, &files, {}}) { SetSettingsHost(&host); }

    /// The text of every box shown, in order.
    [[nodiscard]] std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : messages.shown())
            out.push_back(box.text.toStdString());
        return out;
    }

    TempHives hives;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    CCarvonaApp app;
    TestSettingsHost host;
};

} // namespace app::test
