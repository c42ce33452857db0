/*
 * Builds the two-line dialog: gui::setControlId tags both labels with their ControlId, and the
 * dialog owns them as their parent, so they are deleted with it.
 */
#include "diravu/window/CAboutDlg.h"

#include "app/gui/ControlMap.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr char kProductVersion[] = "7.8.1.0";
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(QStringLiteral("Diravu Version : ") + QString::fromLatin1(kProductVersion), this);
    gui::setControlId(version, IDC_VERSION);
    auto* date = new QLabel(QStringLiteral("2004/01/06  16:00"), this);
    gui::setControlId(date, IDC_DATE);
    layout->addWidget(version);
    layout->addWidget(date);
}
