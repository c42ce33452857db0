// The output wizard's sheet, its tool list and the page picture.
#include "app/output/COutputWizardPS.h"

#include "app/resources/ControlPictures.h"
#include "app/gui/ControlMap.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/BusyGate.h"
#include "app/output/COutputWizardPP4.h"
#include "app/output/COutputWizardPages.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

// ---- Tool list ----

CToolList::CToolList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns cannot be resized or sorted.
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setSectionsClickable(false);
}

void CToolList::AddRow(int row, std::int32_t stockNo, const std::string& toolName, double lengthMm)
{
    // Without a settings host the length is written for unit 0.
    SettingsHost* host = GetSettingsHost();
    const int unit = host != nullptr && host->Settings() != nullptr ? host->Settings()->unit : 0;
    const QString length = QString::fromStdString(UsedToolLengthText(lengthMm, unit));
    auto* item = new QTreeWidgetItem;
    // A stock number takes the first column and moves name and length one to the right; without
    // one the row begins with the name. The caller's columns have to match.
    if (stockNo != 0) {
        item->setText(0, QString("No. %1").arg(stockNo));
        item->setText(1, QString::fromStdString(toolName));
        item->setText(2, length);
        // A row past the end is appended: row 5 in a list of 3 goes in at 3.
        insertTopLevelItem(std::min(row, topLevelItemCount()), item);
    } else {
        item->setText(0, QString::fromStdString(toolName));
        item->setText(1, length);
        // `row` is not used here: each new tool goes on top, so the last one added is shown first.
        insertTopLevelItem(0, item);
    }
    // Alignment is copied from the header, so columns and header must be set up before rows are
    // added.
    for (int column = 0; column < columnCount(); ++column)
        item->setTextAlignment(column, Qt::Alignment(headerItem()->textAlignment(column)));
}

// ---- Picture ----

CWizardPicture::CWizardPicture(QWidget* page) : m_pLabel(new QLabel(page))
{
    gui::setControlId(m_pLabel, COutputWizardPage::kIdPicture);
    m_pLabel->setMinimumSize(160, 120);
    m_pLabel->setAlignment(Qt::AlignCenter);
}

void CWizardPicture::Show(int bitmapId)
{
    m_nId = bitmapId;
    m_pLabel->setPixmap(Picture(bitmapId));
}

QPixmap CWizardPicture::Picture(int bitmapId)
{
    // When the resource gives no image, a simple drawing of a tool above a block on a table takes
    // its place, so the label is not left empty.
    const QImage image = LoadBitmapResource(bitmapId);
    if (!image.isNull())
        return QPixmap::fromImage(image);
    QPixmap sketch(160, 110);
    sketch.fill(QColor(240, 244, 248));
    QPainter painter(&sketch);
    painter.setPen(QPen(QColor(90, 110, 130), 2));
    painter.drawRect(1, 1, 157, 107);
    painter.fillRect(QRect(30, 80, 100, 12), QColor(150, 160, 170));
    painter.fillRect(QRect(55, 62, 50, 18), QColor(230, 200, 140));
    painter.fillRect(QRect(72, 12, 16, 34), QColor(120, 130, 140));
    painter.drawLine(80, 46, 80, 58);
    // The painter has to let go of the pixmap before it is returned.
    painter.end();
    return sketch;
}

// ---- Sheet ----

COutputWizardPS::COutputWizardPS(CCarvonaDoc* document, const QString& caption, QWidget* parent, int firstPage,
                                 const QString& folder) :
    CTSYPropSheet(caption, Mode::Wizard, parent, firstPage),
    m_strFolder(folder), m_pDocument(document), m_pMachine(CVLRMachine::Create())
{
    // Paired with the destructor, so dropping a file to open it is off for as long as the sheet
    // exists.
    DisableDropOpen();
    // A copy: the wizard works with the settings as they were when it was opened.
    if (SettingsHost* host = GetSettingsHost(); host != nullptr && host->Settings() != nullptr)
        m_Settings = *host->Settings();
    setWindowTitle("切削");
    // The order must follow `PagePosition`, because `IndexOf`, `PageAt` and the removal below use
    // a position as the index into this list.
    m_pages = {new COutputWizardPP1(*this), new COutputWizardPP2(*this), new COutputWizardPP3(*this),
               new COutputWizardPP4(*this), new COutputWizardPP5(*this), new COutputWizardPP6(*this)};
    for (CPropertyPage* page : m_pages)
        AddPage(page);
}

COutputWizardPS::~COutputWizardPS()
{
    EnableDropOpen();
}

void COutputWizardPS::SetFileOutputMode(bool on)
{
    // Works one way: switching the mode off clears the flag but does not bring removed pages back.
    m_bFileOnly = on;
    if (!on)
        return;
    const auto remove = [this](PagePosition position) {
        // A page that is already out has no index, so setting the mode twice does no harm.
        const int index = IndexOf(position);
        if (index < 0)
            return;
        RemovePage(index);
        // Once out of the sheet the page is held by `m_removed`. It has to stay alive, because
        // `m_pages` still points at it and `IndexOf` goes on asking for it.
        m_removed[static_cast<std::size_t>(position)].reset(m_pages[static_cast<std::size_t>(position)]);
    };
    remove(kSecondSide);
    remove(kToolLength);
    // Counted from 0 after the removals: six pages less two leave the finish page at 3, and
    // without a tool changer the tools page goes too, which makes it 2.
    if (Machine().HasATC()) {
        m_nFinishPage = 3;
    } else {
        remove(kTools);
        m_nFinishPage = 2;
    }
}

TAVFile* COutputWizardPS::Job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

TAVProject* COutputWizardPS::Project() const
{
    TAVFile* job = Job();
    return job != nullptr ? job->GetTAVProject() : nullptr;
}

int COutputWizardPS::IndexOf(PagePosition position) const
{
    // A position is fixed, but the index shifts when pages are removed, so it is looked up on each
    // call. Callers must expect a negative result for a removed page.
    return GetPageIndex(m_pages[static_cast<std::size_t>(position)]);
}

CPropertyPage* COutputWizardPS::PageAt(PagePosition position) const
{
    return m_pages[static_cast<std::size_t>(position)];
}

void COutputWizardPS::SkipDisabledProcesses()
{
    TAVProject* project = Project();
    if (project == nullptr)
        return;
    // Stays put on a process that is to be put out and otherwise only moves forward. Ending at the
    // process count means none is left, so callers must test for that before using the index.
    while (m_nProcessIndex < project->GetProcessNumber() && !project->GetProcess(m_nProcessIndex)->GetOutPutFlag())
        ++m_nProcessIndex;
}

void COutputWizardPS::NoteLeaving(CPropertyPage* page)
{
    m_pLastActive = page;
    // The index is noted as it is now; removing pages later would change what a lookup returns.
    m_nLastActive = GetPageIndex(page);
}
