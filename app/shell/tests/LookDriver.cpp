// Drives the real Carvona through a saved job as a user who only looks: loaded into the program
// with LD_PRELOAD beside NewcomerDriver.cpp, it acts when $CARVONA_DRIVER_SCRIPT begins with
// "look". With the job of the command line it goes to the third step, clicks into each size
// field and out again without typing, opens 編集..., shows every item of the process tree, goes
// back, types a stock X the machine refuses, and closes the window. Every box it meets goes to
// $CARVONA_DRIVER_LOG ("box: <text>"); a question whether to save is answered No. It judges
// nothing itself; a step that does not come ends the program with "stuck: ..." in the log.
#include "app/shell/tests/DriverSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using driver::className;
using driver::press;
using driver::visible;

constexpr int kTickMs = 100;
constexpr int kPatienceTicks = 1200;
constexpr int kStuckExitCode = 99;

class LookDriver : public QObject {
public:
    explicit LookDriver(QObject* parent) : QObject(parent)
    {
        m_log.setFileName(qEnvironmentVariable("CARVONA_DRIVER_LOG"));
        (void)m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        connect(&m_timer, &QTimer::timeout, this, &LookDriver::tick);
        m_timer.start(kTickMs);
        m_clock.start();
    }

private:
    struct Step {
        const char* name;
        std::function<bool(QMainWindow&)> run; ///< true when done
    };

    void log(const QString& line)
    {
        QTextStream(&m_log) << QString::number(m_clock.elapsed() / 1000.0, 'f', 1) << "s " << line << "\n";
        m_log.flush();
    }

    void tick()
    {
        const std::vector<Step> steps = lookSteps();
        if (++m_ticks > kPatienceTicks) {
            log(QString("stuck: at ") + (m_step < steps.size() ? steps[m_step].name : "the end"));
            m_log.close();
            std::_Exit(kStuckExitCode);
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            log("box: " + box->text().simplified());
            QAbstractButton* no = box->button(QMessageBox::No);
            QAbstractButton* choice = no != nullptr && box->text().contains("保存")
                                          ? no
                                          : static_cast<QAbstractButton*>(box->defaultButton());
            press(choice != nullptr ? choice : box->buttons().value(0));
            return;
        }
        if (QApplication::activeModalWidget() != nullptr)
            return;
        QMainWindow* frame = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (className(top) == "CMainFrame" && top->isVisible())
                frame = static_cast<QMainWindow*>(top);
            else if (top->isVisible() && className(top) == "CCalcProgressDialog")
                return;
        }
        if (frame == nullptr || m_step >= steps.size())
            return;
        if (steps[m_step].run(*frame)) {
            log(QString("done: ") + steps[m_step].name);
            ++m_step;
            m_ticks = 0;
        }
    }

    /// Moves the focus into `edit` and out again, as a click into it and a click elsewhere, from
    /// the event loop: a box the field shows runs its own loop, and the timer does not fire
    /// again inside its own call.
    static void clickThrough(QLineEdit* edit)
    {
        QTimer::singleShot(0, edit, [edit] {
            QFocusEvent enter(QEvent::FocusIn, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(edit, &enter);
            QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(edit, &leave);
        });
    }

    std::vector<Step> lookSteps()
    {
        return {
            {"main window with the job",
             [this](QMainWindow& frame) {
                 auto* size = frame.findChild<QLabel*>("pane2");
                 if (size == nullptr || size->text().isEmpty())
                     return false;
                 log("title: " + frame.windowTitle());
                 return true;
             }},
            {"3rd step", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1005"); }},
            {"size fields clicked through",
             [this](QMainWindow& frame) {
                 if (visible<QAbstractButton>(&frame, "1043") == nullptr)
                     return false;
                 for (const char* id : {"1189", "1010", "1011", "1189"}) {
                     if (QLineEdit* edit = visible<QLineEdit>(&frame, id))
                         clickThrough(edit);
                 }
                 log("stock: " + visible<QLineEdit>(&frame, "1010")->text() + " " +
                     visible<QLineEdit>(&frame, "1011")->text() + " " + visible<QLineEdit>(&frame, "1189")->text());
                 return true;
             }},
            {"編集...", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1043"); }},
            {"every item of the tree",
             [this](QMainWindow& frame) {
                 auto* tree = visible<QTreeWidget>(&frame, "1051");
                 if (tree == nullptr)
                     return false;
                 // Found afresh each time: a page that lets go may rebuild the tree.
                 std::size_t index = 0;
                 for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index) {
                     if (index == m_item) {
                         ++m_item;
                         log("item: " + (*it)->text(0));
                         tree->setCurrentItem(*it);
                         return false;
                     }
                 }
                 return true;
             }},
            {"back from the Detail panel", [](QMainWindow& frame) { return driver::pressVisible(&frame, "1060"); }},
            {"a stock the machine refuses",
             [](QMainWindow& frame) {
                 auto* x = visible<QLineEdit>(&frame, "1010");
                 if (x == nullptr || visible<QAbstractButton>(&frame, "1043") == nullptr)
                     return false;
                 x->setText("99999");
                 clickThrough(x);
                 return true;
             }},
            {"close",
             [](QMainWindow& frame) {
                 QTimer::singleShot(0, &frame, [&frame] { frame.close(); });
                 return true;
             }},
        };
    }

    QFile m_log;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::size_t m_step = 0;
    int m_ticks = 0;
    std::size_t m_item = 0;
};

void startLookDriver()
{
    if (!qEnvironmentVariable("CARVONA_DRIVER_SCRIPT").startsWith("look"))
        return;
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == "Carvona")
        new LookDriver(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLookDriver)
