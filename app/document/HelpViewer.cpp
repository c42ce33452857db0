// Help pages by topic, and the browser that shows them.
#include "app/document/HelpViewer.h"

#include "app/resources/StringTable.h"

#include "platform/Desktop.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"

#include <QTimer>

#include <memory>
#include <system_error>

namespace {

constexpr int kIdsHelpNotLaunched = 61703;
constexpr const char* kMissingHelp = "ヘルプファイルが見つかりません。\n%1";
constexpr const char* kNoBrowser = "ヘルプを表示するブラウザがありません。";
/// xdg-open's exit code when no program takes the file.
constexpr int kOpenerFoundNoProgram = 3;
constexpr int kJapanese = 1041;
/// How often a running opener is asked whether it has ended.
constexpr int kOpenerPollMs = 100;

struct TopicPage {
    int topic;
    const char* page;
};

constexpr TopicPage kTopicPages[] = {
    {1000, "shape.html"},         {1001, "detail.html"},       {1002, "stock.html"},
    {1003, "hint-bottom.html"},   {1004, "hint-grooves.html"}, {1005, "hint-corners.html"},
    {1006, "hint-overhang.html"}, {1007, "model-size.html"},   {1008, "cutting-data.html"},
};

HelpOpener& helpOpener()
{
    static HelpOpener opener;
    return opener;
}

HelpOpener& applicationHelp()
{
    static HelpOpener opener;
    return opener;
}

QString failedMessage(const std::filesystem::path& page, int openerCode)
{
    QString message = LoadQString(kIdsHelpNotLaunched);
    if (openerCode == kOpenerFoundNoProgram)
        message += QString::fromUtf8(kNoBrowser);
    return message + "\n" + QString::fromStdString(page.string());
}

} // namespace

std::string HelpPageOfTopic(int topic)
{
    for (const TopicPage& entry : kTopicPages) {
        if (entry.topic == topic)
            return entry.page;
    }
    return "index.html";
}

std::filesystem::path HelpFolderOfLanguage(int languageId)
{
    return platform::programFolder() / "lang" / (languageId == kJapanese ? "Carvona_jp" : "Carvona_en");
}

void ShowHelpTopic(int topic, int command)
{
    if (helpOpener())
        helpOpener()(topic, command);
    else if (applicationHelp())
        applicationHelp()(topic, command);
}

void SetApplicationHelp(HelpOpener opener)
{
    applicationHelp() = std::move(opener);
}

void SetHelpOpener(HelpOpener opener)
{
    helpOpener() = std::move(opener);
}

void ShowHelpPage(const std::filesystem::path& page, const HelpFailure& report)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(page, error)) {
        report(QString::fromUtf8(kMissingHelp).arg(QString::fromStdString(page.string())));
        return;
    }
    auto opener = std::make_shared<platform::Process>();
    if (!platform::startDesktopOpener(page.string(), *opener)) {
        report(failedMessage(page, 0));
        return;
    }
    // The opener's verdict comes when it ends: at once when no program takes the page, only when
    // the browser closes when it runs the browser itself. Asked on this thread, so that the
    // message box comes from the user-interface thread.
    auto* poll = new QTimer;
    poll->setInterval(kOpenerPollMs);
    auto waitedMs = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, opener, waitedMs, page, report] {
        const std::int32_t code = opener->exitCode();
        *waitedMs += kOpenerPollMs;
        if (code == platform::Process::kStillActive && *waitedMs < kHelpVerdictMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (code == platform::Process::kStillActive)
            platform::reapInBackground(std::move(*opener));
        else if (code != 0)
            report(failedMessage(page, code));
    });
    poll->start();
}
