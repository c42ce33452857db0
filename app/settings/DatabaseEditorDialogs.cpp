// The database editors handed to the document.
#include "app/settings/DatabaseEditorDialogs.h"

#include "app/settings/CTAVDBCondition.h"
#include "app/settings/CTAVDBMaterial.h"
#include "app/settings/CTAVDBMyTool.h"
#include "app/settings/CTAVDBTool.h"
#include "app/settings/ModalRun.h"

CCarvonaDoc::DatabaseEditors DatabaseEditorDialogs()
{
    CCarvonaDoc::DatabaseEditors editors;
    editors.material = [](CCarvonaDoc& document) {
        CTAVDBMaterial dialog(&document);
        (void)RunModalDialog(dialog);
        return dialog.m_bConditionsChanged;
    };
    editors.tool = [](CCarvonaDoc& document, bool drillRequired) {
        CTAVDBTool dialog(&document);
        dialog.m_bDrillRequired = drillRequired;
        (void)RunModalDialog(dialog);
        return dialog.m_bConditionsChanged;
    };
    editors.condition = [](CCarvonaDoc& document) {
        CTAVDBCondition dialog(&document, CTAVDBCondition::kModeFree, -1);
        (void)RunModalDialog(dialog);
        return dialog.m_bProcessesChanged;
    };
    editors.myTools = [](bool drillRequired) {
        CTAVDBMyTool dialog;
        dialog.m_bDrillRequired = drillRequired;
        (void)dialog.DoModal();
    };
    return editors;
}
