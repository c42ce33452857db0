// Drag and drop on the main window.
#include "app/shell/CTAVDropTarget.h"

#include "app/document/BusyGate.h"
#include "app/document/AppRoutines.h"
#include "app/shell/CMainFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

CTAVDropTarget::CTAVDropTarget(CMainFrame* frame) : QObject(frame), m_pFrame(frame) { }

void CTAVDropTarget::Register()
{
    m_pFrame->setAcceptDrops(true);
    m_pFrame->installEventFilter(this);
}

bool CTAVDropTarget::CheckDrop(const QMimeData* data, bool open)
{
    if (data == nullptr || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return false;
    const std::string path = urls.front().toLocalFile().toStdString();
    const bool acceptable = !path.empty() && path.size() < static_cast<std::size_t>(kMaxPathBytes) &&
                            GetFileKind(path) >= 0 && !IsInRecycleBin(path);
    if (open && acceptable)
        (void)m_pFrame->OpenFile(path);
    return acceptable;
}

bool CTAVDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pFrame)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        m_bAcceptable = IsDropOpenAllowed(1) && CheckDrop(drag->mimeData(), false);
        if (m_bAcceptable) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_bAcceptable && drag->mimeData()->hasUrls()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!m_bAcceptable || !CheckDrop(drop->mimeData(), true)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}
