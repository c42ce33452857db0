// Drives the real Carvona from inside, as a new user at the keyboard would: loaded into the
// program with LD_PRELOAD, it starts with the application object and, on a timer, acts on
// whatever window is up. The first-run wizard is taken through to 完了 with a machine that takes
// command files; then the model of the command line goes through the five steps, its command
// files are written to a folder (or, with $CARVONA_DRIVER_SEND, sent to the machine chosen by
// $CARVONA_DRIVER_MACHINE), the job is saved and opened again, and the program is closed.
// Every box and page it meets, and the figures it reads, go to $CARVONA_DRIVER_LOG for the test
// to judge; it never judges anything itself. $CARVONA_DRIVER_OUT is the folder for the command
// files and the project; $CARVONA_DRIVER_MODEL_Y and $CARVONA_DRIVER_STOCK ("X,Y,Z") give the
// model's Y and the stock in mm; with $CARVONA_DRIVER_CYLINDER set to 1 the stock is a cylinder
// on the rotary axis ("X,D"). A window it does not know, or a step that does not come, ends the
// program with a line "stuck: ..." in the log. With $CARVONA_DRIVER_SCRIPT "boxes" it only
// answers the boxes of a program that runs on its own, each once it has been up for kBoxMs, and
// logs what the main window shows after each; with "machines" it stops on the wizard's machine
// list with a machine chosen, for a picture of it; with "cancel wizard" it cancels the first-run
// wizard on its first page and closes it from the aborted page; with "close in calculation" it
// closes the main window once the calculation has run for two seconds; with "stock limits" it
// stops at the 3rd step's stock and types the fields of $CARVONA_DRIVER_ENTER; with "settings" it
// leaves the settings sheet open on its machine tab, for a picture. The calculation's bars
// and its time line are logged whenever they change ("bars: <process> <all> <percent> <time>").
// With "facing" it faces the stock from the menu, the command file going to a folder, and closes.
// With "typed stock" it types the 3rd step's stock with the keyboard and clicks with the mouse,
// as a user at the desk does (typedStockSteps says what); with "clamp again" it takes the way
// back from a stock the jewellery machine's clamp cannot hold (clampAgainSteps).
// With "detail visit" it makes the paths, opens 編集..., clicks the roughing, its 型枠 and its
// 全て (深さ) in the process tree, typing nothing, goes back to the 3rd step and closes. With
// "wider tool" it makes the paths, gives the roughing the tool of $CARVONA_DRIVER_TOOL (which
// the wizard ticks among the user's tools) in Detail and applies it; "wider tool, frame filled"
// then also fills the roughing's 型枠 by 自動入力 and applies it; both make the paths again and
// write the command files. $CARVONA_DRIVER_FINE and $CARVONA_DRIVER_FLAT set to 1 choose 細部まで
// and a model of many flat faces in the 2nd step.
// $CARVONA_DRIVER_PACE_MS slows every act to one in that time, for pictures of what is shown;
// $CARVONA_DRIVER_FOLDER set to 1 leaves "ファイルへ出力" off, so that a machine that takes files
// is given them in a folder. $CARVONA_DRIVER_MAGAZINE set to "4th step" fills the magazine from
// the menu's マガジン編集 while the 4th step is up, and logs the time it then shows. With
// $CARVONA_DRIVER_PREVIEW set to 1 the 4th step's 切削プレビュー is pressed and the moments it was
// pressed and shown are logged in ms ("preview pressed: <ms>", "preview shown: <ms>").
// For the window's own time (bench/window): from the press of the calculation button until the
// 4th step can be taken the driver looks every $CARVONA_DRIVER_TICK_MS, and it logs both moments
// in ms ("calculation pressed: <ms>", "4th step reached: <ms>"); with $CARVONA_DRIVER_KEEP_LINKS
// naming a folder, it keeps there what each calculation child was started on: a numbered folder
// per child, in the order they ran, with its arguments ("args", one a line, the first the
// program's folder it ran in) and the link and model files beside its link file, hard-linked.
#include "app/shell/tests/DriverSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr int kTickMs = 100;
/// A step that has not come after this long is taken for stuck.
constexpr int kPatienceMs = 180000; // three minutes: a calculation under the sanitizers is slow
constexpr int kStuckExitCode = 99;
/// How long a box stays up in the "boxes" script: longer than a hand-over's sender is given.
constexpr qint64 kBoxMs = 3000;

using driver::button;
using driver::className;
using driver::press;
using driver::shownTexts;
using driver::visible;

class Driver : public QObject {
public:
    explicit Driver(QObject* parent) : QObject(parent), m_out(QString::fromLocal8Bit(std::getenv("CARVONA_DRIVER_OUT")))
    {
        m_log.setFileName(QString::fromLocal8Bit(std::getenv("CARVONA_DRIVER_LOG")));
        (void)m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        const QString script = qEnvironmentVariable("CARVONA_DRIVER_SCRIPT");
        m_boxesOnly = script == "boxes";
        m_cancelWizard = script == "cancel wizard";
        m_closeInCalculation = script == "close in calculation";
        m_paceMs = qEnvironmentVariableIntValue("CARVONA_DRIVER_PACE_MS");
        m_toFolder = qEnvironmentVariable("CARVONA_DRIVER_FOLDER") == "1";
        m_magazineOn4th = qEnvironmentVariable("CARVONA_DRIVER_MAGAZINE") == "4th step";
        m_preview = qEnvironmentVariable("CARVONA_DRIVER_PREVIEW") == "1";
        m_fastTickMs = qEnvironmentVariableIntValue("CARVONA_DRIVER_TICK_MS");
        m_keepLinks = qEnvironmentVariable("CARVONA_DRIVER_KEEP_LINKS");
        m_settingsPicture = script == "settings";
        m_centreAgain = script == "clamp again";
        if (script.startsWith("look"))
            return; // LookDriver.cpp drives these
        if (script == "facing")
            m_steps = facingSteps();
        else if (m_settingsPicture)
            m_steps = settingsSteps();
        else if (script == "stock limits")
            m_steps = stockLimitSteps();
        else if (script == "detail visit")
            m_steps = detailVisitSteps();
        else if (script == "wider tool" || script == "wider tool, frame filled")
            m_steps = widerToolSteps(script.endsWith("filled"));
        else if (script == "typed stock")
            m_steps = typedStockSteps();
        else if (script == "clamp again")
            m_steps = clampAgainSteps();
        else if (!m_boxesOnly)
            m_steps = mainWindowSteps();
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start(kTickMs);
        m_clock.start();
    }

private:
    struct Step {
        const char* name;
        /// Acts once the window is ready for it; true when done.
        std::function<bool(QMainWindow&)> run;
    };

    void log(const QString& line)
    {
        QTextStream(&m_log) << QString::number(m_clock.elapsed() / 1000.0, 'f', 1) << "s " << line << "\n";
        m_log.flush();
    }

    void stuck(const QString& why)
    {
        log("stuck: " + why);
        // What was on the screen, for whoever reads the log.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            log("  window " + className(top) + " \"" + top->windowTitle() + "\"");
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->objectName().isEmpty())
                    continue;
                QString text;
                if (auto* b = qobject_cast<QAbstractButton*>(w))
                    text = b->text() + (b->isChecked() ? " [x]" : "");
                else if (auto* l = qobject_cast<QLabel*>(w))
                    text = l->text();
                else if (auto* e = qobject_cast<QLineEdit*>(w))
                    text = e->text();
                else if (auto* c = qobject_cast<QComboBox*>(w))
                    text = c->currentText();
                log("    " + className(w) + " " + w->objectName() + (w->isEnabled() ? "" : " (off)") + " " +
                    text.simplified());
            }
        }
        m_log.close();
        std::_Exit(kStuckExitCode); // modal loops would outlive an exit of the event loop
    }

    /// Keeps what each calculation child of this program was started on (see the top), looking
    /// at most every kTickMs: its link file and the model beside it go once the last has run.
    void keepLinks()
    {
        if (m_keepClock.isValid() && m_keepClock.elapsed() < kTickMs)
            return;
        m_keepClock.start();
        namespace fs = std::filesystem;
        const QString self = QString::number(QCoreApplication::applicationPid());
        const QStringList threads = QDir("/proc/" + self + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& thread : threads) {
            QFile children("/proc/" + self + "/task/" + thread + "/children");
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QString& child : QString::fromLatin1(children.readAll()).split(' ', Qt::SkipEmptyParts)) {
                if (m_keptChildren.contains(child))
                    continue;
                QFile cmdline("/proc/" + child + "/cmdline");
                if (!cmdline.open(QIODevice::ReadOnly))
                    continue;
                QStringList args = QString::fromLocal8Bit(cmdline.readAll()).split(QChar(0), Qt::SkipEmptyParts);
                if (args.size() < 2 || QFileInfo(args[0]).fileName() != "tavcam")
                    continue;
                m_keptChildren.push_back(child);
                const QString kept = m_keepLinks + "/" + QString::number(m_keptChildren.size());
                (void)QDir().mkpath(kept);
                QFile list(kept + "/args");
                if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
                    continue;
                QTextStream(&list) << QFileInfo("/proc/" + child + "/cwd").symLinkTarget() << "\n"
                                   << args.join("\n") << "\n";
                const QDir folder = QFileInfo(args[1]).dir();
                for (const QFileInfo& file : folder.entryInfoList({"*.ylk", "*.mdl"}, QDir::Files)) {
                    std::error_code failed;
                    fs::create_hard_link(file.filePath().toStdString(), (kept + "/" + file.fileName()).toStdString(),
                                         failed);
                }
                log("kept the link files of calculation " + QString::number(m_keptChildren.size()));
            }
        }
    }

    /// Logs the calculation's bars when they have moved; true while its dialog is up.
    bool logBars()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || className(top) != "CTAVProgressDlg")
                continue;
            auto* bar = top->findChild<QProgressBar*>("1199");
            auto* all = top->findChild<QProgressBar*>("1200");
            auto* percent = top->findChild<QLabel*>("1205");
            auto* elapsed = top->findChild<QLabel*>("1207");
            if (bar == nullptr || all == nullptr || percent == nullptr || elapsed == nullptr)
                return true;
            const QString shown =
                QString("%1 %2 %3 %4").arg(bar->value()).arg(all->value()).arg(percent->text(), elapsed->text());
            if (shown != m_lastBars)
                log("bars: " + shown);
            m_lastBars = shown;
            if (!m_calculationClock.isValid())
                m_calculationClock.start();
            return true;
        }
        m_calculationClock.invalidate();
        return false;
    }

    void tick()
    {
        const bool calculating = logBars();
        if (m_paceMs > 0) {
            if (m_pace.isValid() && m_pace.elapsed() < m_paceMs)
                return;
            m_pace.start();
        }
        if (m_closeInCalculation && calculating && m_calculationClock.elapsed() > 2000) {
            m_closeInCalculation = false;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (className(top) == "CMainFrame") {
                    log("closing the main window in the calculation");
                    QTimer::singleShot(0, top, [top] { top->close(); });
                }
            }
            m_steps.clear(); // nothing more to do: the program is to end
        }
        if (m_boxesOnly)
            return answerBoxes();
        if (calculating && !m_keepLinks.isEmpty())
            keepLinks();
        if ((m_waitedMs += m_timer.interval()) > kPatienceMs)
            return stuck(QString("at %1").arg(m_step < m_steps.size() ? m_steps[m_step].name : "the end"));
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(*modal);
            return;
        }
        QMainWindow* frame = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (className(top) == "CMainFrame" && top->isVisible())
                frame = static_cast<QMainWindow*>(top);
            else if (top->isVisible() && className(top) == "CCalcProgressDialog")
                return; // a calculation or an import runs
        }
        if (frame == nullptr || m_step >= m_steps.size())
            return;
        if (m_steps[m_step].run(*frame)) {
            log(QString("done: ") + m_steps[m_step].name);
            ++m_step;
            m_waitedMs = 0;
        }
    }

    /// No to a question whether to save (the driver saves when it means to), else the default.
    static QAbstractButton* choose(QMessageBox& box)
    {
        if (QAbstractButton* no = box.button(QMessageBox::No); no != nullptr && box.text().contains("保存"))
            return no;
        return box.defaultButton() != nullptr ? box.defaultButton() : box.buttons().value(0);
    }

    void answerBoxes()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (m_boxUp) {
                m_boxUp = false;
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (className(top) == "CMainFrame")
                        log("after the box: " + top->windowTitle() + " | " +
                            top->findChild<QLabel*>("pane2")->text().simplified());
                }
            }
            return;
        }
        if (!m_boxUp) {
            m_boxUp = true;
            m_boxClock.start();
            log("box: " + box->text().simplified());
        }
        if (m_boxClock.elapsed() >= kBoxMs) {
            if (QAbstractButton* choice = choose(*box))
                press(choice);
        }
    }

    // ---- Modal windows ----

    void answer(QWidget& modal)
    {
        const QString kind = className(&modal);
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            const QString text = box->text().simplified();
            if (text != m_lastBox)
                log("box: " + text);
            m_lastBox = text;
            if (QAbstractButton* choice = choose(*box))
                press(choice);
            return;
        }
        if (auto* chooser = qobject_cast<QFileDialog*>(&modal)) {
            // Acted on at its second sighting: a chooser sets its own first selection once shown.
            if (m_seenChooser == chooser)
                chooseFile(*chooser);
            m_seenChooser = chooser;
            return;
        }
        if (kind == "CInitialSettingsPS")
            return wizard(modal);
        if (kind == "CSettingsPS" && m_settingsPicture) {
            // The machine tab, left up for a picture of it.
            if (auto* tabs = modal.findChild<QTabBar*>(); tabs != nullptr && tabs->count() > 1) {
                emit tabs->tabBarClicked(1); // as a click on the tab
                log("settings: " + shownTexts(&modal));
                m_timer.stop();
            }
            return;
        }
        if (kind == "COutputWizardPS")
            return outputWizard(modal);
        if (kind == "CTAVCutFaceDlg1" || kind == "CTAVCutFaceDlg2") {
            log("dialog: " + kind);
            // 5 mm where the dialog leaves a size at nothing.
            for (QLineEdit* edit : modal.findChildren<QLineEdit*>()) {
                if (edit->isVisible() && edit->isEnabled() && edit->text().toDouble() == 0.0) {
                    edit->setText("5");
                    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                    QCoreApplication::sendEvent(edit, &leave);
                }
            }
            for (const char* text : {"OK", "面出し開始"}) {
                if (QAbstractButton* start = button(&modal, QString::fromUtf8(text)))
                    return press(start);
            }
            return;
        }
        if (kind == "CAtcMagazineDlg")
            return magazineByMouse(modal);
        if (kind == "CConvTolDialog" || kind.endsWith("Clamp") || kind == "CClampDialog") {
            // The clamp's choices as the dialog opens, its check box too.
            log("dialog: " + kind);
            for (QCheckBox* box : modal.findChildren<QCheckBox*>())
                log("check: " + box->text() + (box->isChecked() ? " [x]" : " [ ]"));
            // The clamp of $CARVONA_DRIVER_CLAMP (its radio's id), else the one offered.
            if (auto* clamp = modal.findChild<QRadioButton*>(qEnvironmentVariable("CARVONA_DRIVER_CLAMP"));
                clamp != nullptr && !clamp->isChecked())
                clamp->click();
            // A clamp dialog that comes again after the import's: the model's centre as origin.
            if (kind.endsWith("Clamp") && ++m_clampDialogs > 1 && m_centreAgain) {
                for (QCheckBox* box : modal.findChildren<QCheckBox*>())
                    if (!box->isChecked())
                        box->click();
            }
            for (QRadioButton* radio : modal.findChildren<QRadioButton*>()) {
                if (radio->isChecked())
                    log("clamp: " + radio->text());
            }
            if (QAbstractButton* ok = button(&modal, "OK"))
                press(ok);
            return;
        }
        stuck("a window nobody expects: " + kind + " " + shownTexts(&modal));
    }

    /// The magazine editor with the mouse, one act a tick: a click in the first two places'
    /// ツール名 cells, a click on the drop-down that opens there, and a click on the first tool
    /// its list offers (not 解除); then OK.
    void magazineByMouse(QWidget& dialog)
    {
        auto* places = dialog.findChild<QTreeWidget*>("1165");
        if (places == nullptr)
            return stuck("the magazine editor has no list of places");
        constexpr int kPlaces = 2;
        if (m_magazineRow >= kPlaces || m_magazineRow >= places->topLevelItemCount()) {
            QStringList rows;
            for (int row = 0; row < places->topLevelItemCount(); ++row)
                rows << places->topLevelItem(row)->text(0) + " " + places->topLevelItem(row)->text(1);
            log("magazine: " + rows.join(" | "));
            if (QAbstractButton* ok = dialog.findChild<QAbstractButton*>("1"))
                press(ok);
            return;
        }
        QComboBox* combo = nullptr;
        for (QComboBox* c : places->viewport()->findChildren<QComboBox*>()) {
            if (c->isVisible())
                combo = c;
        }
        switch (m_magazineStage) {
        case 0: {
            const QRect cell = places->visualRect(places->model()->index(m_magazineRow, 1));
            QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, cell.center());
            m_magazineStage = 1;
            return;
        }
        case 1:
            if (combo == nullptr)
                return;
            QTest::mouseClick(combo, Qt::LeftButton);
            m_magazineStage = 2;
            m_magazineClock.start();
            return;
        case 2: {
            // A release soon after the list opened would count as the opening click's.
            if (combo == nullptr || !combo->view()->isVisible() ||
                m_magazineClock.elapsed() < QApplication::doubleClickInterval() + 200)
                return;
            QAbstractItemView* list = combo->view();
            for (int entry = 0; entry < combo->count(); ++entry) {
                if (combo->itemText(entry) == QString::fromUtf8("解除"))
                    continue;
                const QPoint at = list->visualRect(list->model()->index(entry, 0)).center();
                log("magazine click " + QString::number(m_magazineRow + 1) + ": " + combo->itemText(entry));
                QTest::mouseMove(list->viewport(), at);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            m_magazineStage = 3;
            return;
        }
        default:
            if (combo != nullptr)
                return; // the edit ends once the click is done
            log("magazine place " + QString::number(m_magazineRow + 1) + ": " +
                places->topLevelItem(m_magazineRow)->text(1));
            ++m_magazineRow;
            m_magazineStage = 0;
            return;
        }
    }

    void chooseFile(QFileDialog& chooser)
    {
        QDir().mkpath(m_out);
        QString answer = m_out;
        if (chooser.fileMode() == QFileDialog::Directory) {
            log("folder chooser: " + chooser.windowTitle());
        } else if (chooser.nameFilters().join(' ').contains("prn")) {
            // A command file: each one under a name of its own.
            answer = QString("%1/command%2.prn").arg(m_out).arg(++m_commandFiles);
            log("command file: " + answer);
        } else {
            // The save asks where, the reopen what: the same project both times.
            answer = m_out + "/newcomer.tpj";
            log("project chooser: " + chooser.windowTitle());
            if (chooser.acceptMode() == QFileDialog::AcceptOpen)
                chooser.selectNameFilter(chooser.nameFilters().filter("tpj").value(0));
        }
        chooser.setDirectory(m_out);
        // Typed into the name field, as a user does: the chooser reads its answer from there.
        if (auto* name = chooser.findChild<QLineEdit*>("fileNameEdit"))
            name->setText(answer);
        static_cast<QDialog&>(chooser).accept(); // public in QDialog, QFileDialog's own runs
    }

    /// The first-run wizard: Next on every page; on the machine list the supported machines, and
    /// of them the first file-output entry (no printer in brackets); 完了 at the end.
    void wizard(QWidget& sheet)
    {
        const QString page = shownTexts(&sheet);
        if (page != m_lastPage)
            log("wizard page: " + page);
        m_lastPage = page;
        if (m_cancelWizard) {
            for (const char* text : {"閉じる", "キャンセル"}) {
                if (QAbstractButton* b = button(&sheet, QString::fromUtf8(text))) {
                    log(QString("wizard: ") + text);
                    press(b);
                    return;
                }
            }
            return;
        }
        if (auto* list = visible<QListWidget>(&sheet, "1172")) {
            if (auto* supported = visible<QRadioButton>(&sheet, "1352");
                supported != nullptr && !supported->isChecked()) {
                press(supported);
                return;
            }
            if (list->currentRow() < 0) {
                QStringList entries;
                for (int i = 0; i < list->count(); ++i)
                    entries << list->item(i)->text();
                log("machines: " + entries.join(" / "));
                // The machine of $CARVONA_DRIVER_MACHINE (the start of its line), else the first
                // file-output entry (no printer in brackets).
                const QString wanted = qEnvironmentVariable("CARVONA_DRIVER_MACHINE");
                for (int i = 0; i < list->count() && list->currentRow() < 0; ++i) {
                    const QString text = list->item(i)->text();
                    if (wanted.isEmpty() ? !text.contains('(') : text.startsWith(wanted))
                        list->setCurrentRow(i);
                }
                if (list->currentRow() >= 0)
                    log("machine chosen: " + list->currentItem()->text());
                if (qEnvironmentVariable("CARVONA_DRIVER_SCRIPT") == "machines")
                    m_timer.stop();
                if (list->currentRow() < 0)
                    return stuck(wanted.isEmpty() ? "no file-output machine listed" : "no " + wanted + " listed");
                return;
            }
        }
        // My Tools: the user's own tools are ticked, a 3 mm ball and a 3 mm flat end mill, and
        // the tool named by $CARVONA_DRIVER_TOOL.
        const QString ownTool = qEnvironmentVariable("CARVONA_DRIVER_TOOL");
        for (QListWidget* tools : sheet.findChildren<QListWidget*>()) {
            if (!tools->isVisible() || tools->objectName() == "1172")
                continue;
            for (int i = 0; i < tools->count(); ++i) {
                QListWidgetItem* item = tools->item(i);
                const bool wanted = item->text().contains("ボール 3mm") || item->text().contains("フラット 3mm") ||
                                    (!ownTool.isEmpty() && item->text().contains(ownTool));
                if (wanted && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() != Qt::Checked) {
                    item->setCheckState(Qt::Checked);
                    log("my tool: " + item->text());
                }
            }
        }
        if (QAbstractButton* next = button(&sheet, "次へ")) {
            press(next);
            return;
        }
        if (QAbstractButton* finish = button(&sheet, "完了")) {
            log("wizard: 完了");
            press(finish);
        }
    }

    /// The output wizard: Next until it can finish, then finish.
    void outputWizard(QWidget& sheet)
    {
        const QString page = shownTexts(&sheet);
        if (page != m_lastPage)
            log("output page: " + page);
        m_lastPage = page;
        if (QAbstractButton* next = button(&sheet, "次へ")) {
            press(next);
            return;
        }
        for (const char* text : {"完了", "出力", "終了"}) {
            if (QAbstractButton* finish = button(&sheet, QString::fromUtf8(text))) {
                keepPostedFiles();
                log(QString("output wizard: ") + finish->text());
                press(finish);
                return;
            }
        }
    }

    /// Copies the command files the output wizard posted (those of the user's data folder, the
    /// panel's spool copies apart) into $CARVONA_DRIVER_OUT/posted, before the next job empties
    /// the work folder.
    void keepPostedFiles()
    {
        const QString target = m_out + "/posted";
        QDir().mkpath(target);
        QDirIterator files(qEnvironmentVariable("XDG_DATA_HOME"), {"*.prn"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            if (file.dir().dirName() == "Spool")
                continue;
            QFile::remove(target + "/" + file.fileName());
            if (QFile::copy(file.filePath(), target + "/" + file.fileName()))
                log("posted: " + file.fileName());
        }
    }

    /// The joined batch the Cedar's time is predicted from ("OutPut.prn" in the user's data
    /// folder), as "<bytes> <hash>"; empty while there is none.
    static QString joinedBatch()
    {
        QDirIterator files(qEnvironmentVariable("XDG_DATA_HOME"), {"OutPut.prn"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (QFileInfo(file).dir().dirName() == "Spool" || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            return QString("%1 %2").arg(bytes.size()).arg(qHash(bytes), 0, 16);
        }
        return {};
    }

    // ---- The main window ----

    /// Clicks the visible step button `id` (1003 1st .. 1007 5th) once it is enabled.
    static bool stepButton(QMainWindow& frame, const char* id) { return driver::pressVisible(&frame, id); }

    /// Clicks radio or check `id` unless it is checked already; true once it is.
    static bool check(QMainWindow& frame, const char* id)
    {
        QAbstractButton* b = visible<QAbstractButton>(&frame, id);
        if (b == nullptr)
            return false;
        if (!b->isChecked())
            b->click();
        return b->isChecked();
    }

    static QString setting(const char* variable, const char* fallback)
    {
        const QString value = qEnvironmentVariable(variable);
        return value.isEmpty() ? QString(fallback) : value;
    }

    /// Types `text` into field `id` and leaves it, as a tab to the next field would.
    static bool enter(QMainWindow& frame, const char* id, const QString& text)
    {
        auto* edit = visible<QLineEdit>(&frame, id);
        if (edit == nullptr)
            return false;
        edit->setText(text);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &leave);
        return true;
    }

    /// Logs the 4th step's estimated hours under `key` once they are shown.
    bool logEstimate(QMainWindow& frame, const QString& key)
    {
        auto* time = visible<QLabel>(&frame, "1045");
        if (time == nullptr || time->text().trimmed().isEmpty())
            return false;
        log(key + ": " + time->text().trimmed());
        return true;
    }

    /// The 3rd step's stock fields as shown: "<X>|<Y>|<Z>", an empty place for a hidden field.
    static QString stockFields(QMainWindow& frame)
    {
        QStringList texts;
        for (const char* id : {"1010", "1011", "1189"}) {
            auto* edit = visible<QLineEdit>(&frame, id);
            texts << (edit != nullptr ? edit->text() : QString());
        }
        return texts.join('|');
    }

    /// Up to the 3rd step, its proposed stock logged ("proposed stock: X|Y|Z"), then each
    /// "<field id>=<value>" of $CARVONA_DRIVER_ENTER (comma separated) typed and left, the
    /// fields logged after each ("stock after <id>=<value>: X|Y|Z"), and the program closed.
    std::vector<Step> stockLimitSteps()
    {
        std::vector<Step> steps = mainWindowSteps();
        steps.resize(5); // to the 3rd step
        steps.push_back({"proposed stock", [this](QMainWindow& frame) {
                             // Logged once the page has settled (its boxes answered).
                             if (visible<QLineEdit>(&frame, "1010") == nullptr || ++m_settleTicks < 5)
                                 return false;
                             log("proposed stock: " + stockFields(frame));
                             return true;
                         }});
        for (const QString& entry : qEnvironmentVariable("CARVONA_DRIVER_ENTER").split(',', Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split('=');
            if (parts.size() != 2)
                continue;
            steps.push_back({"typed stock", [text = entry](QMainWindow& frame) {
                                 // From the event loop: a refusal's box runs a loop of its own.
                                 const QStringList field = text.split('=');
                                 auto* edit = visible<QLineEdit>(&frame, field[0]);
                                 if (edit == nullptr)
                                     return false;
                                 QTimer::singleShot(0, edit, [edit, value = field[1]] {
                                     edit->setText(value);
                                     QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                                     QCoreApplication::sendEvent(edit, &leave);
                                 });
                                 return true;
                             }});
            steps.push_back({"entered stock", [this, text = entry](QMainWindow& frame) {
                                 log("stock after " + text + ": " + stockFields(frame));
                                 return true;
                             }});
        }
        steps.push_back(mainWindowSteps().back()); // close
        return steps;
    }

    /// Makes the window of `widget` the active one, as the desktop does once a box over it has
    /// closed: only the active window's widgets take and lose the keyboard focus.
    static void activate(QWidget& widget)
    {
        widget.window()->activateWindow();
        (void)QTest::qWaitForWindowActive(widget.window(), 1000);
    }

    /// Types `text` into field `id` with the keyboard after a click into it, as a user does: the
    /// old text selected and typed over; with `tab` the field is left by the Tab key.
    static Step typed(const QString& id, const QString& text, bool tab)
    {
        return {"typed with the keyboard", [id, text, tab](QMainWindow& frame) {
                    auto* edit = visible<QLineEdit>(&frame, id);
                    if (edit == nullptr)
                        return false;
                    // From the event loop: a refusal's box runs a loop of its own.
                    QTimer::singleShot(0, edit, [edit, text, tab] {
                        activate(*edit);
                        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(edit, text);
                        if (tab)
                            QTest::keyClick(edit, Qt::Key_Tab);
                    });
                    return true;
                }};
    }

    /// A click with the mouse on the visible, enabled button `id`, from the event loop (what it
    /// starts may run a loop of its own): the press takes the focus, the release clicks.
    static Step clicked(const char* name, const char* id)
    {
        return {name, [id](QMainWindow& frame) {
                    QAbstractButton* b = visible<QAbstractButton>(&frame, id);
                    if (b == nullptr)
                        return false;
                    QTimer::singleShot(0, b, [b] {
                        activate(*b);
                        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                    });
                    return true;
                }};
    }

    /// What the panel column shows, logged as "<key>: <page> | steps <1..5 on or off> | <path
    /// status> | <estimate>" once no box is up.
    Step panelShown(const QString& key)
    {
        return {"the panel shown", [this, key](QMainWindow& frame) {
                    QString page;
                    const QStringList pages{"1st", "2nd", "3rd", "4th", "5th"};
                    for (auto* stack : frame.findChildren<QStackedWidget*>()) {
                        if (stack->isVisible() && stack->currentWidget() != nullptr &&
                            pages.contains(stack->currentWidget()->objectName()))
                            page = stack->currentWidget()->objectName();
                    }
                    QString steps;
                    for (const char* id : {"1003", "1004", "1005", "1006", "1007"}) {
                        auto* b = visible<QAbstractButton>(&frame, id);
                        steps += b != nullptr ? "+" : "-";
                    }
                    auto* status = visible<QLabel>(&frame, "1238");
                    auto* time = visible<QLabel>(&frame, "1045");
                    QWidget* focus = QApplication::focusWidget();
                    log(key + ": " + page + " | steps " + steps + " | " + (status != nullptr ? status->text() : "") +
                        " | " + (time != nullptr ? time->text().trimmed() : "") + " | focus " +
                        (focus != nullptr ? focus->objectName() : QString("none")));
                    return true;
                }};
    }

    /// To the 3rd step; there, typed with the keyboard and each left with Tab, the fields of
    /// $CARVONA_DRIVER_ENTER ("<id>=<value>", comma separated; a stock X below the smallest by
    /// default, whose refusal is answered OK), then the X, Y and Z of $CARVONA_DRIVER_STOCK, and
    /// a click on 切削データ作成; once the paths are made, a click on the 4th step button. Back
    /// on the 3rd step the same Z is typed again and the 4th step clicked, then back once more
    /// the same X, Y and Z typed again. The panel column is logged after each ("<what>: <page> |
    /// steps <+ on, - off for 1st..5th> | <path status> | <estimate> | focus <id>"), and the
    /// program closed.
    std::vector<Step> typedStockSteps()
    {
        std::vector<Step> steps = mainWindowSteps();
        steps.resize(5); // to the 3rd step
        const std::vector<QString> ids{"1010", "1011", "1189"};
        const QStringList size = setting("CARVONA_DRIVER_STOCK", "50,60,20").split(',');
        const auto typeStock = [&](int from) {
            for (int axis = from; axis < size.size() && axis < 3; ++axis)
                steps.push_back(typed(ids[static_cast<std::size_t>(axis)], size[axis], /*tab=*/true));
        };
        for (const QString& entry : setting("CARVONA_DRIVER_ENTER", "1010=1").split(',', Qt::SkipEmptyParts)) {
            const QStringList field = entry.split('=');
            if (field.size() == 2)
                steps.push_back(typed(field[0], field[1], /*tab=*/true));
        }
        steps.push_back(panelShown("after the refused stock"));
        typeStock(0);
        steps.push_back(clicked("切削データ作成", "1042"));
        steps.push_back({"paths made", [this](QMainWindow& frame) { return logPathStatus(frame, "path status"); }});
        steps.push_back(clicked("the 4th step", "1006"));
        steps.push_back(panelShown("after the 4th step click"));
        steps.push_back(clicked("the 3rd step", "1005"));
        typeStock(size.size() - 1);
        steps.push_back(clicked("the 4th step", "1006"));
        steps.push_back(panelShown("after the same height and the 4th step click"));
        steps.push_back(clicked("the 3rd step", "1005"));
        typeStock(0);
        steps.push_back(panelShown("after the same stock typed again"));
        steps.push_back(mainWindowSteps().back()); // close
        return steps;
    }

    /// To the 3rd step with a stock the clamp cannot hold: the question whether to choose the
    /// clamp again is answered Yes, and the clamp dialog that comes gets 「モデルの中心を原点に」
    /// ticked. Once the 1st step is up again ("after the clamp again: ..." logged as in
    /// panelShown), the 2nd step's choices again, the 3rd step with its smallest stock logged
    /// ("smallest stock: <X hint>|<Y hint>|<Z hint>"), the stock of $CARVONA_DRIVER_STOCK and
    /// the calculation ("path status: ..."); then the program closes.
    std::vector<Step> clampAgainSteps()
    {
        const std::vector<Step> whole = mainWindowSteps();
        std::vector<Step> steps(whole.begin(), whole.begin() + 5); // to the 3rd step
        steps.push_back({"the 1st step again", [this](QMainWindow& frame) {
                             if (m_clampDialogs < 2 || visible<QWidget>(&frame, "1013") == nullptr)
                                 return false;
                             return true;
                         }});
        steps.push_back(panelShown("after the clamp again"));
        steps.insert(steps.end(), whole.begin() + 2, whole.begin() + 5); // the 2nd and 3rd steps
        steps.push_back({"smallest stock", [this](QMainWindow& frame) {
                             QStringList hints;
                             for (const char* id : {"1184", "1185", "1186"}) {
                                 auto* hint = visible<QLabel>(&frame, id);
                                 hints << (hint != nullptr ? hint->text() : QString());
                             }
                             log("smallest stock: " + hints.join('|'));
                             return true;
                         }});
        steps.insert(steps.end(), whole.begin() + 5, whole.begin() + 7); // the stock, the calculation
        steps.push_back({"paths made", [this](QMainWindow& frame) { return logPathStatus(frame, "path status"); }});
        steps.push_back(whole.back()); // close
        return steps;
    }

    /// The main window, then the settings sheet from the menu, left open on its machine tab.
    std::vector<Step> settingsSteps()
    {
        std::vector<Step> steps = mainWindowSteps();
        steps.resize(1);
        steps.push_back({"settings", [](QMainWindow& frame) {
                             QAction* settings = frame.findChild<QAction*>("32843");
                             if (settings == nullptr || !settings->isEnabled())
                                 return false;
                             press(settings);
                             return true;
                         }});
        return steps;
    }

    /// The 3rd step's path status once the calculation is over, logged as "<key>: <text>".
    bool logPathStatus(QMainWindow& frame, const QString& key)
    {
        auto* status = visible<QLabel>(&frame, "1238");
        if (status == nullptr || visible<QAbstractButton>(&frame, "1043") == nullptr)
            return false;
        log(key + ": " + status->text());
        return true;
    }

    /// The first process of the tree whose name starts with `process`, or with `text` the first
    /// item under it that reads `text` (spaces as one).
    static QTreeWidgetItem* treeItem(QTreeWidget& tree, const QString& process, const QString& text)
    {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree.topLevelItem(i);
            if (!top->text(0).startsWith(process))
                continue;
            if (text.isEmpty())
                return top;
            std::vector<QTreeWidgetItem*> open{top};
            while (!open.empty()) {
                QTreeWidgetItem* item = open.back();
                open.pop_back();
                if (item != top && item->text(0).simplified() == text)
                    return item;
                for (int k = item->childCount() - 1; k >= 0; --k)
                    open.push_back(item->child(k));
            }
            return nullptr;
        }
        return nullptr;
    }

    /// A click with the mouse on the first item under the roughing whose label (spaces as one)
    /// starts with `text`, or on the roughing itself for an empty `text`; the item logged.
    Step treeClick(const QString& text)
    {
        return {"a click in the tree", [this, text](QMainWindow& frame) {
                    auto* tree = visible<QTreeWidget>(&frame, "1051");
                    QTreeWidgetItem* item =
                        tree != nullptr ? treeItem(*tree, QString::fromUtf8("荒削り"), text) : nullptr;
                    if (item == nullptr)
                        return false;
                    log("item: " + item->text(0).simplified());
                    tree->scrollToItem(item);
                    const QPoint at = tree->visualItemRect(item).center();
                    // From the event loop: a question the page asks runs a loop of its own.
                    QTimer::singleShot(0, tree,
                                       [tree, at] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at); });
                    return true;
                }};
    }

    /// The page of the tree's current item, logged as "shown: <label>" (with " (適用 on)" while
    /// its 適用 can be pressed).
    Step pageShown()
    {
        return {"the page shown", [this](QMainWindow& frame) {
                    auto* tree = visible<QTreeWidget>(&frame, "1051");
                    if (tree == nullptr || tree->currentItem() == nullptr)
                        return false;
                    QAbstractButton* apply = frame.findChild<QAbstractButton*>("1061");
                    log("shown: " + tree->currentItem()->text(0).simplified() +
                        (apply != nullptr && apply->isVisible() && apply->isEnabled() ? " (適用 on)" : ""));
                    return true;
                }};
    }

    /// 適用 pressed from the event loop (the box it may bring runs a loop of its own).
    static Step applyPressed()
    {
        return {"適用", [](QMainWindow& frame) {
                    QAbstractButton* apply = visible<QAbstractButton>(&frame, "1061");
                    if (apply == nullptr || !apply->isEnabled())
                        return false;
                    QTimer::singleShot(0, apply, [apply] { apply->click(); });
                    return true;
                }};
    }

    /// Through the calculation, then a look at the roughing's pages in the Detail panel: each
    /// item clicked with the mouse, nothing typed, the boxes that come logged and answered by
    /// their default button, as a user who presses Return does.
    std::vector<Step> detailVisitSteps()
    {
        std::vector<Step> steps = mainWindowSteps();
        steps.resize(7); // through the calculation
        steps.push_back({"paths made", [this](QMainWindow& frame) { return logPathStatus(frame, "path status"); }});
        steps.push_back({"編集...", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1043"); }});
        for (const char* text : {"", "型枠", "全て (深さ)"}) {
            steps.push_back(treeClick(QString::fromUtf8(text)));
            steps.push_back(pageShown());
        }
        steps.push_back(
            {"back from the Detail panel", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1060"); }});
        steps.push_back({"paths after",
                         [this](QMainWindow& frame) { return logPathStatus(frame, "path status after the visit"); }});
        steps.push_back(mainWindowSteps().back()); // close
        return steps;
    }

    /// Through the calculation; then in the Detail panel the roughing's tool becomes the first
    /// of the list named $CARVONA_DRIVER_TOOL and is applied (the box about a thicker tool
    /// answered by its default button); with `fillFrame` the roughing's 型枠 is then filled by
    /// 自動入力 and applied. Back in the 3rd step the paths are made again, and the command
    /// files go out as in the whole job.
    std::vector<Step> widerToolSteps(bool fillFrame)
    {
        const std::vector<Step> whole = mainWindowSteps();
        std::vector<Step> steps(whole.begin(), whole.begin() + 7); // through the calculation
        steps.push_back({"paths made", [this](QMainWindow& frame) { return logPathStatus(frame, "path status"); }});
        steps.push_back({"編集...", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1043"); }});
        steps.push_back(treeClick("Flat"));
        steps.push_back(pageShown());
        steps.push_back({"the wider tool", [this](QMainWindow& frame) {
                             auto* tools = frame.findChild<QComboBox*>("1213");
                             if (tools == nullptr || !tools->isVisible())
                                 return false;
                             const int at =
                                 tools->findText(qEnvironmentVariable("CARVONA_DRIVER_TOOL"), Qt::MatchStartsWith);
                             if (at < 0) {
                                 QStringList listed;
                                 for (int i = 0; i < tools->count(); ++i)
                                     listed << tools->itemText(i);
                                 if (const QString line = "tools listed: " + listed.join('|'); line != m_lastListed) {
                                     m_lastListed = line;
                                     log(line);
                                 }
                                 return false;
                             }
                             tools->setCurrentIndex(at);
                             emit tools->activated(at);
                             log("tool chosen: " + tools->currentText());
                             return true;
                         }});
        steps.push_back(applyPressed());
        if (fillFrame) {
            steps.push_back(treeClick(QString::fromUtf8("型枠")));
            steps.push_back(pageShown());
            steps.push_back({"自動入力", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1100"); }});
            steps.push_back(applyPressed());
            steps.push_back({"the frame's margins", [this](QMainWindow& frame) {
                                 QStringList margins;
                                 for (const char* id : {"1073", "1074", "1077", "1076"}) {
                                     auto* edit = visible<QLineEdit>(&frame, id);
                                     margins << (edit != nullptr ? edit->text() : QString());
                                 }
                                 log("frame margins: " + margins.join('|'));
                                 return true;
                             }});
        }
        steps.push_back(
            {"back from the Detail panel", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1060"); }});
        steps.push_back(whole[6]); // the calculation again
        // To the command files: the 4th step and its estimate, then the 5th step and the output.
        for (const char* name : {"4th step", "estimate", "5th step", "output"}) {
            const auto named = std::find_if(whole.begin(), whole.end(),
                                            [name](const Step& s) { return std::string_view(s.name) == name; });
            if (named != whole.end())
                steps.push_back(*named);
        }
        steps.push_back(whole.back()); // close
        return steps;
    }

    std::vector<Step> facingSteps()
    {
        std::vector<Step> steps = mainWindowSteps();
        steps.resize(1); // the main window with the model
        steps.push_back({"facing", [](QMainWindow& frame) {
                             QAction* facing = frame.findChild<QAction*>("32852");
                             if (facing == nullptr || !facing->isEnabled())
                                 return false;
                             press(facing);
                             return true;
                         }});
        steps.push_back(mainWindowSteps().back()); // close
        return steps;
    }

    std::vector<Step> mainWindowSteps()
    {
        return {
            {"main window with the model",
             [this](QMainWindow& frame) {
                 auto* size = frame.findChild<QLabel*>("pane2");
                 if (size == nullptr || size->text().isEmpty())
                     return false;
                 log("title: " + frame.windowTitle());
                 log("machine pane: " + frame.findChild<QLabel*>("pane1")->text());
                 log("size pane: " + size->text().simplified());
                 return true;
             }},
            {"model size",
             [this](QMainWindow& frame) {
                 // Y 40 mm with the proportions kept (the spider: about 31 x 40 x 16.5 mm), or the
                 // Y of $CARVONA_DRIVER_MODEL_Y.
                 if (!check(frame, "1013") || !enter(frame, "1011", setting("CARVONA_DRIVER_MODEL_Y", "40")))
                     return false;
                 log("size pane after scaling: " + frame.findChild<QLabel*>("pane2")->text().simplified());
                 return true;
             }},
            {"2nd step", [](QMainWindow& frame) { return stepButton(frame, "1004"); }},
            {"2nd step choices",
             [](QMainWindow& frame) {
                 // Quick (fine with $CARVONA_DRIVER_FINE set to 1), curved (flat with
                 // $CARVONA_DRIVER_FLAT set to 1), block, top side only: a short job.
                 // With $CARVONA_DRIVER_CYLINDER set to 1, a cylinder turned on the rotary axis.
                 const char* detail = qEnvironmentVariable("CARVONA_DRIVER_FINE") == "1" ? "1025" : "1026";
                 const char* shape = qEnvironmentVariable("CARVONA_DRIVER_FLAT") == "1" ? "1027" : "1028";
                 const bool cylinder = qEnvironmentVariable("CARVONA_DRIVER_CYLINDER") == "1";
                 const std::vector<const char*> ids = cylinder
                                                          ? std::vector<const char*>{detail, shape, "1033"}
                                                          : std::vector<const char*>{detail, shape, "1034", "1037"};
                 for (const char* id : ids) {
                     if (!check(frame, id))
                         return false;
                 }
                 return true;
             }},
            {"3rd step", [](QMainWindow& frame) { return stepButton(frame, "1005"); }},
            {"stock",
             [](QMainWindow& frame) {
                 // 50 x 60 x 20 mm, or the "X,Y,Z" of $CARVONA_DRIVER_STOCK; "X,D" for a cylinder.
                 const QStringList size = setting("CARVONA_DRIVER_STOCK", "50,60,20").split(',');
                 if (size.size() == 2)
                     return enter(frame, "1010", size[0]) && enter(frame, "1011", size[1]);
                 return size.size() == 3 && enter(frame, "1010", size[0]) && enter(frame, "1011", size[1]) &&
                        enter(frame, "1189", size[2]);
             }},
            {"calculation",
             [this](QMainWindow& frame) {
                 auto* material = visible<QComboBox>(&frame, "1212");
                 QAbstractButton* create = visible<QAbstractButton>(&frame, "1042");
                 if (material == nullptr || create == nullptr)
                     return false;
                 // A hard plastic: slow feeds, a job long enough for the hours shown to count.
                 if (const int abs = material->findText("ABS"); abs >= 0 && material->currentIndex() != abs) {
                     material->setCurrentIndex(abs);
                     emit material->activated(abs);
                     return false;
                 }
                 log("material: " + material->currentText());
                 // The calculation runs inside the click: the time is taken as it comes.
                 QTimer::singleShot(0, create, [this, create] {
                     log(QString("calculation pressed: %1").arg(m_clock.elapsed()));
                     if (m_fastTickMs > 0)
                         m_timer.setInterval(m_fastTickMs);
                     create->click();
                 });
                 return true;
             }},
            {"4th step",
             [this](QMainWindow& frame) {
                 if (!stepButton(frame, "1006"))
                     return false;
                 log(QString("4th step reached: %1").arg(m_clock.elapsed()));
                 m_timer.setInterval(kTickMs);
                 return true;
             }},
            {"estimate", [this](QMainWindow& frame) { return logEstimate(frame, "estimated hours"); }},
            {"preview",
             [this](QMainWindow& frame) {
                 if (!m_preview)
                     return true;
                 if (!driver::pressVisible(&frame, "1044"))
                     return false;
                 log(QString("preview pressed: %1").arg(m_clock.elapsed()));
                 return true;
             }},
            {"preview shown",
             [this](QMainWindow& frame) {
                 if (!m_preview)
                     return true;
                 // The steps wait while the simulation's progress dialog is up.
                 auto* button = visible<QAbstractButton>(&frame, "1044");
                 if (button == nullptr || !button->isEnabled())
                     return false;
                 log(QString("preview shown: %1").arg(m_clock.elapsed()));
                 return true;
             }},
            {"magazine on the 4th step",
             [this](QMainWindow& frame) {
                 if (!m_magazineOn4th)
                     return true;
                 QAction* magazine = frame.findChild<QAction*>("32870");
                 if (magazine == nullptr || !magazine->isEnabled())
                     return false;
                 log("joined batch before the magazine: " + joinedBatch());
                 log("magazine");
                 press(magazine);
                 m_magazineFilled = true;
                 return true;
             }},
            {"estimate after the magazine on the 4th step",
             [this](QMainWindow& frame) {
                 if (!m_magazineOn4th)
                     return true;
                 // The editor has closed: the 4th step shows its time again, without being left.
                 if (!logEstimate(frame, "estimated hours after the magazine"))
                     return false;
                 log("joined batch after the magazine: " + joinedBatch());
                 m_afterMagazine = 2;
                 return true;
             }},
            {"5th step", [](QMainWindow& frame) { return stepButton(frame, "1007"); }},
            {"output",
             [this](QMainWindow& frame) {
                 // To files, or with $CARVONA_DRIVER_SEND to the machine by its own route. A
                 // machine with a tool changer cuts once its magazine holds the job's tools.
                 auto* magazine = frame.findChild<QAbstractButton*>("1009");
                 auto* waiting = frame.findChild<QAbstractButton*>("1050");
                 if (waiting != nullptr && waiting->isVisible() && !waiting->isEnabled() && magazine != nullptr &&
                     magazine->isVisible() && !m_magazineFilled) {
                     m_magazineFilled = true;
                     log("magazine");
                     press(magazine);
                     return false;
                 }
                 QAbstractButton* cut = visible<QAbstractButton>(&frame, "1050");
                 QAbstractButton* fileOnly = visible<QAbstractButton>(&frame, "1250");
                 // Once the magazine holds the tools, the 4th step's time again, then back here.
                 if (m_magazineFilled && m_afterMagazine == 0) {
                     if (cut == nullptr || !stepButton(frame, "1006"))
                         return false;
                     m_afterMagazine = 1;
                     return false;
                 }
                 if (m_afterMagazine == 1) {
                     if (!logEstimate(frame, "estimated hours after the magazine") || !stepButton(frame, "1007"))
                         return false;
                     m_afterMagazine = 2;
                     return false;
                 }
                 if (cut == nullptr || fileOnly == nullptr)
                     return false;
                 // $CARVONA_DRIVER_FOLDER: a file-output machine's own route, into a folder.
                 if (fileOnly->isChecked() == (m_toFolder || qEnvironmentVariableIsSet("CARVONA_DRIVER_SEND")))
                     fileOnly->click();
                 press(cut);
                 return true;
             }},
            {"save",
             [this](QMainWindow& frame) {
                 QAction* save = frame.findChild<QAction*>("57604");
                 if (save == nullptr || !save->isEnabled())
                     return false;
                 press(save);
                 return true;
             }},
            {"reopen",
             [this](QMainWindow& frame) {
                 QAction* open = frame.findChild<QAction*>("57601");
                 if (open == nullptr || !open->isEnabled())
                     return false;
                 log("title after saving: " + frame.windowTitle());
                 press(open);
                 return true;
             }},
            {"title after reopening",
             [this](QMainWindow& frame) {
                 log("title after reopening: " + frame.windowTitle());
                 return true;
             }},
            {"4th step again", [](QMainWindow& frame) { return stepButton(frame, "1006"); }},
            {"estimate again",
             [this](QMainWindow& frame) { return logEstimate(frame, "estimated hours after reopening"); }},
            {"close",
             [](QMainWindow& frame) {
                 // From the event loop: a question whether to save runs its own loop.
                 QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
                 return true;
             }},
        };
    }

    QFile m_log;
    QString m_out;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<Step> m_steps;
    std::size_t m_step = 0;
    int m_waitedMs = 0;
    int m_fastTickMs = 0;
    QString m_keepLinks;
    QStringList m_keptChildren;
    QElapsedTimer m_keepClock;
    QString m_lastBox;
    QString m_lastPage;
    QString m_lastListed;
    int m_commandFiles = 0;
    int m_clampDialogs = 0;
    bool m_centreAgain = false;
    QPointer<QFileDialog> m_seenChooser;
    bool m_boxesOnly = false;
    bool m_cancelWizard = false;
    bool m_closeInCalculation = false;
    bool m_toFolder = false;
    bool m_magazineOn4th = false;
    bool m_preview = false;
    int m_paceMs = 0;
    QElapsedTimer m_pace;
    QString m_lastBars;
    QElapsedTimer m_calculationClock;
    int m_settleTicks = 0;
    bool m_settingsPicture = false;
    bool m_magazineFilled = false;
    int m_magazineRow = 0;
    int m_magazineStage = 0;
    QElapsedTimer m_magazineClock;
    /// After the magazine: 0 back to the 4th step, 1 its estimate, 2 on to the cut.
    int m_afterMagazine = 0;
    bool m_boxUp = false;
    QElapsedTimer m_boxClock;
};

/// The user at the control panel that Carvona starts for the Hazel and the Alder: where the panel
/// opened and with which machine are written down ("panel frame", "screen": x,y,w,h; "return to
/// origin": enabled or disabled; "select machine": model / queue, from its Select Machine dialog,
/// opened once and cancelled), the panel is taken to its origin once ("output button" says
/// whether Output can then be pressed), then Output is clicked every few seconds and the
/// handed-over files are sent as soon as they are listed. Its log is $CARVONA_DRIVER_LOG.panel;
/// the panel closes once a file $CARVONA_DRIVER_LOG.panel.quit appears.
class PanelUser : public QObject {
public:
    explicit PanelUser(QObject* parent) : QObject(parent)
    {
        const QString base = QString::fromLocal8Bit(std::getenv("CARVONA_DRIVER_LOG")) + ".panel";
        m_quit = base + ".quit";
        m_log.setFileName(base);
        (void)m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        connect(&m_timer, &QTimer::timeout, this, &PanelUser::tick);
        m_timer.start(kTickMs);
    }

private:
    void log(const QString& line)
    {
        QTextStream(&m_log) << line << "\n";
        m_log.flush();
    }

    void tick()
    {
        if (QFile::exists(m_quit)) {
            log("quit");
            m_log.close();
            std::_Exit(0);
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            const QString kind = className(modal);
            if (kind == "CPanelDlg")
                return panel(*modal);
            if (kind == "COutputDlg") {
                auto* names = modal->findChild<QListWidget*>("1035");
                const bool listed = names != nullptr && names->count() > 0;
                if (listed) {
                    QStringList entries;
                    for (int i = 0; i < names->count(); ++i)
                        entries << names->item(i)->text();
                    log("output: " + entries.join(" / "));
                }
                if (QAbstractButton* b = modal->findChild<QAbstractButton*>(listed ? "1" : "2"))
                    press(b);
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                log("box: " + box->text().simplified());
                if (QAbstractButton* b =
                        box->defaultButton() != nullptr ? box->defaultButton() : box->buttons().value(0))
                    press(b);
                return;
            }
            if (kind == "CSelectMachineDlg") {
                const auto* model = modal->findChild<QComboBox*>("1020");
                const auto* queue = modal->findChild<QComboBox*>("1019");
                log("select machine: " + (model != nullptr ? model->currentText() : QString()) + " / " +
                    (queue != nullptr ? queue->currentText() : QString()));
                if (QAbstractButton* cancel = modal->findChild<QAbstractButton*>("2"))
                    press(cancel);
                return;
            }
            if (QAbstractButton* ok = modal->findChild<QAbstractButton*>("1"); ok != nullptr && ok->isEnabled())
                press(ok); // the origin's confirmation
        }
    }

    static QString rectText(const QRect& r)
    {
        return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    void panel(QWidget& dialog)
    {
        auto* output = dialog.findChild<QAbstractButton*>("1008");
        if (output == nullptr)
            return;
        auto* origin = dialog.findChild<QAbstractButton*>("1007");
        if (!m_opened) {
            m_opened = true;
            log("panel frame: " + rectText(dialog.frameGeometry()));
            if (const QScreen* screen = dialog.screen())
                log("screen: " + rectText(screen->availableGeometry()));
            log(QString("return to origin: ") + (origin != nullptr && origin->isEnabled() ? "enabled" : "disabled"));
            if (QAbstractButton* select = dialog.findChild<QAbstractButton*>("1006"))
                press(select);
            return;
        }
        if (m_originAsked && !m_outputSeen) {
            m_outputSeen = true;
            log(QString("output button: ") + (output->isEnabled() ? "enabled" : "disabled"));
        }
        if (!output->isEnabled()) {
            if (origin != nullptr && !m_originAsked) {
                m_originAsked = true;
                log("to the origin");
                press(origin);
            }
            return;
        }
        if (++m_ticks % kOutputEveryTicks == 0)
            press(output);
    }

    static constexpr int kOutputEveryTicks = 20;
    QFile m_log;
    QString m_quit;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_opened = false;
    bool m_originAsked = false;
    bool m_outputSeen = false;
};

void startDriver()
{
    if (std::getenv("CARVONA_DRIVER_LOG") == nullptr)
        return;
    // Carvona starts the control panel with its own environment, this library among it.
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == "DpAlder")
        new PanelUser(QCoreApplication::instance());
    else
        new Driver(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
