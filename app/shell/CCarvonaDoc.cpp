// The document's views and its file opening as far as the shell needs it.
#include "app/shell/CCarvonaDoc.h"

#include "app/shell/TraceLog.h"

#include "core/job/TAVFile.h"
#include "core/model/TAVModel.h"

#include <algorithm>

CCarvonaDoc::CCarvonaDoc() = default;
CCarvonaDoc::~CCarvonaDoc() = default;

bool CCarvonaDoc::OpenFile(const std::string& path)
{
    TraceLog("CCarvonaDoc::OpenFile", path.c_str());
    m_opened.push_back(path);
    return true;
}

bool CCarvonaDoc::GetModelBox(TPMBox3D& box) const
{
    if (m_pTAVFile == nullptr || m_pTAVFile->GetModel() == nullptr)
        return false;
    box = m_pTAVFile->GetModel()->GetDspMinMax();
    return true;
}

void CCarvonaDoc::AddView(CDocumentView* view)
{
    m_views.push_back(view);
}

void CCarvonaDoc::RemoveView(CDocumentView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CCarvonaDoc::UpdateAllViews(int hint)
{
    const std::vector<CDocumentView*> views = m_views;
    for (CDocumentView* view : views)
        view->OnUpdate(hint);
}

std::string CCarvonaDoc::GetTitle() const
{
    return "無題";
}
