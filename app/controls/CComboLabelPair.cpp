// The combo and static pair of the dialogs.
#include "app/controls/CComboLabelPair.h"

#include "app/gui/ControlMap.h"

#include <QComboBox>
#include <QLabel>

void CComboLabelPair::Init(QWidget* dialog, int comboId, int staticId)
{
    m_pDialog = dialog;
    m_nComboId = comboId;
    m_nStaticId = staticId;
    if (QLabel* text = label())
        text->setVisible(false);
}

void CComboLabelPair::SetEditable(bool editable)
{
    QComboBox* box = combo();
    QLabel* text = label();
    if (box == nullptr || text == nullptr)
        return;
    if (!editable)
        text->setText(box->currentText());
    text->setVisible(!editable);
    box->setVisible(editable);
}

void CComboLabelPair::ResetContent()
{
    if (QComboBox* box = combo())
        box->clear();
}

void CComboLabelPair::AddString(const QString& text)
{
    if (QComboBox* box = combo())
        box->addItem(text);
}

void CComboLabelPair::SetCurSel(int index)
{
    if (QComboBox* box = combo())
        box->setCurrentIndex(index);
}

int CComboLabelPair::GetCurSel() const
{
    const QComboBox* box = combo();
    return box != nullptr ? box->currentIndex() : -1;
}

QComboBox* CComboLabelPair::combo() const
{
    return m_pDialog != nullptr ? gui::control<QComboBox>(m_pDialog, m_nComboId) : nullptr;
}

QLabel* CComboLabelPair::label() const
{
    return m_pDialog != nullptr ? gui::control<QLabel>(m_pDialog, m_nStaticId) : nullptr;
}
