// Property sheet on a stacked widget, in tab and in wizard mode.
#include "app/settings/CTSYPropSheet.h"

#include "app/gui/DialogResult.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : gui::Page(parent), m_caption(caption) { }

void CPropertyPage::SetModified(bool changed)
{
    m_bModified = changed;
    if (m_pSheet != nullptr)
        m_pSheet->PageModified();
}

QFont CTSYPropSheet::DialogFont()
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    return font;
}

CTSYPropSheet::CTSYPropSheet(const QString& caption, Mode mode, QWidget* parent, int firstPage) :
    QDialog(parent), m_mode(mode), m_firstPage(firstPage), m_pStack(new QStackedWidget(this))
{
    setWindowTitle(caption);
    setFont(DialogFont());
    // An open list closes on Escape before the key reaches the sheet: the application's events
    // tell whether one was open when the key went down.
    QApplication::instance()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    if (mode == Mode::Tabs) {
        m_pTabs = new QTabBar(this);
        m_pTabs->setExpanding(false);
        layout->addWidget(m_pTabs);
        connect(m_pTabs, &QTabBar::tabBarClicked, this, [this](int index) {
            if (index >= 0)
                (void)SetActivePage(index);
            const QSignalBlocker block(m_pTabs);
            m_pTabs->setCurrentIndex(m_active);
        });
        m_pOk = button("OK", gui::IDOK);
        m_pCancel = button("キャンセル", gui::IDCANCEL);
        m_pApply = button("適用(&A)", 0x3021);
        m_pApply->setEnabled(false);
        connect(m_pOk, &QPushButton::clicked, this, &CTSYPropSheet::PressOk);
        connect(m_pApply, &QPushButton::clicked, this, [this] { (void)PressApply(); });
    } else {
        m_pBack = button("< 戻る(&B)", 0x3023);
        m_pNext = button("次へ(&N) >", 0x3024);
        m_pFinish = button("完了", 0x3025);
        m_pCancel = button("キャンセル", gui::IDCANCEL);
        connect(m_pBack, &QPushButton::clicked, this, &CTSYPropSheet::PressBack);
        connect(m_pNext, &QPushButton::clicked, this, &CTSYPropSheet::PressNext);
        connect(m_pFinish, &QPushButton::clicked, this, &CTSYPropSheet::PressFinish);
    }
    connect(m_pCancel, &QPushButton::clicked, this, &CTSYPropSheet::PressCancel);
    layout->addWidget(m_pStack, 1);
    layout->addLayout(buttons);
    refreshButtons();
}

CTSYPropSheet::~CTSYPropSheet() = default;

void CTSYPropSheet::AddPage(CPropertyPage* page)
{
    page->m_pSheet = this;
    page->setFont(font());
    m_pages.push_back({page, false, false});
    m_pStack->addWidget(page);
    if (m_pTabs != nullptr)
        m_pTabs->addTab(page->Caption());
}

void CTSYPropSheet::RemovePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (page == nullptr)
        return;
    if (index == m_active)
        m_active = -1;
    else if (index < m_active)
        --m_active;
    m_pages.erase(m_pages.begin() + index);
    m_pStack->removeWidget(page);
    page->setParent(nullptr);
    page->m_pSheet = nullptr;
    if (m_pTabs != nullptr) {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->removeTab(index);
        m_pTabs->setCurrentIndex(m_active);
    }
}

CPropertyPage* CTSYPropSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].page : nullptr;
}

int CTSYPropSheet::GetPageIndex(const CPropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        if (m_pages[static_cast<std::size_t>(i)].page == page)
            return i;
    }
    return -1;
}

bool CTSYPropSheet::SetActivePage(int index)
{
    CPropertyPage* next = GetPage(index);
    if (next == nullptr)
        return false;
    if (index == m_active)
        return true;
    if (CPropertyPage* current = GetActivePage(); current != nullptr && !current->OnKillActive())
        return false;
    Entry& entry = m_pages[static_cast<std::size_t>(index)];
    if (!entry.initialised) {
        entry.initialised = true;
        (void)next->OnInitDialog();
    }
    // The page may have moved while it set itself up (pages added or removed).
    index = GetPageIndex(next);
    if (index < 0 || !next->OnSetActive())
        return false;
    index = GetPageIndex(next);
    if (index < 0)
        return false;
    m_pages[static_cast<std::size_t>(index)].activated = true;
    m_active = index;
    m_pStack->setCurrentWidget(next);
    if (m_pTabs != nullptr) {
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    fitActivePage();
    return true;
}

void CTSYPropSheet::Start()
{
    if (m_active >= 0)
        return;
    if (!SetActivePage(m_firstPage)) {
        for (int i = 0; i < GetPageCount() && m_active < 0; ++i)
            (void)SetActivePage(i);
    }
}

void CTSYPropSheet::setVisible(bool visible)
{
    if (visible)
        Start();
    QDialog::setVisible(visible);
}

void CTSYPropSheet::showEvent(QShowEvent* event)
{
    Start();
    QDialog::showEvent(event);
}

void CTSYPropSheet::fitActivePage()
{
    if (!isVisible() || layout() == nullptr)
        return;
    layout()->activate();
    const int needed = layout()->hasHeightForWidth() ? layout()->totalMinimumHeightForWidth(width())
                                                     : layout()->totalMinimumSize().height();
    if (height() < needed)
        resize(width(), needed);
}

void CTSYPropSheet::SetWizardButtons(unsigned buttons)
{
    m_wizardButtons = buttons;
    refreshButtons();
}

void CTSYPropSheet::refreshButtons()
{
    if (m_mode != Mode::Wizard)
        return;
    const bool finish = (m_wizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    m_pBack->setEnabled((m_wizardButtons & PSWIZB_BACK) != 0);
    m_pNext->setVisible(!finish);
    m_pNext->setEnabled((m_wizardButtons & PSWIZB_NEXT) != 0);
    m_pFinish->setVisible(finish);
    m_pFinish->setEnabled((m_wizardButtons & PSWIZB_FINISH) != 0);
}

void CTSYPropSheet::wizardMove(int answer, int step)
{
    if (answer == CPropertyPage::kStay)
        return;
    (void)SetActivePage(answer == CPropertyPage::kDefaultMove ? m_active + step : answer);
}

void CTSYPropSheet::PressBack()
{
    if (CPropertyPage* page = GetActivePage(); page != nullptr && (m_wizardButtons & PSWIZB_BACK) != 0)
        wizardMove(page->OnWizardBack(), -1);
}

void CTSYPropSheet::PressNext()
{
    const bool finishShown = (m_wizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && (m_wizardButtons & PSWIZB_NEXT) != 0 && !finishShown)
        wizardMove(page->OnWizardNext(), +1);
}

void CTSYPropSheet::PressFinish()
{
    CPropertyPage* page = GetActivePage();
    if (page == nullptr || (m_wizardButtons & PSWIZB_FINISH) == 0)
        return;
    if (page->OnWizardFinish())
        done(ID_WIZFINISH);
}

void CTSYPropSheet::PressCancel()
{
    if (!m_pCancel->isEnabled())
        return;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && !page->OnQueryCancel())
        return;
    for (const Entry& entry : m_pages) {
        if (entry.activated)
            entry.page->OnReset();
    }
    done(gui::IDCANCEL);
}

void CTSYPropSheet::keyPressEvent(QKeyEvent* event)
{
    // Escape in an open list closes the list: it reaches the sheet too, but is not its Cancel.
    if (event->key() == Qt::Key_Escape && (m_bEscapeInPopup || QApplication::activePopupWidget() != nullptr)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CTSYPropSheet::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (type == QEvent::KeyRelease)
                m_bEscapeInPopup = false;
            else if (QApplication::activePopupWidget() != nullptr)
                m_bEscapeInPopup = true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CTSYPropSheet::reject()
{
    PressCancel();
}

bool CTSYPropSheet::PressApply()
{
    if (CPropertyPage* current = GetActivePage(); current != nullptr && !current->OnKillActive())
        return false;
    // Pages may swap pages in and out while they apply: walk by index and look again each time.
    std::vector<CPropertyPage*> order;
    for (const Entry& entry : m_pages) {
        if (entry.activated)
            order.push_back(entry.page);
    }
    for (CPropertyPage* page : order) {
        if (GetPageIndex(page) < 0)
            continue;
        if (!page->OnApply()) {
            (void)SetActivePage(GetPageIndex(page));
            return false;
        }
        page->m_bModified = false;
    }
    PageModified();
    return true;
}

void CTSYPropSheet::PressOk()
{
    if (!m_pOk->isEnabled())
        return;
    if (PressApply())
        done(gui::IDOK);
}

void CTSYPropSheet::PageModified()
{
    if (m_pApply == nullptr)
        return;
    bool any = false;
    for (const Entry& entry : m_pages)
        any = any || entry.page->IsModified();
    m_pApply->setEnabled(any);
}
