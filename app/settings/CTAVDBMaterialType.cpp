// The material-type chooser.
#include "app/settings/CTAVDBMaterialType.h"

#include "app/gui/ControlMap.h"
#include "app/settings/ModalRun.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr std::int32_t kAllTypesLevel = 200;
constexpr int kModellingWaxId = 1149;
constexpr int kLightMetalId = 1154;

} // namespace

const CTAVDBMaterialType::Choice CTAVDBMaterialType::kChoices[7] = {
    {1270, 1, "スチレンフォームなど"},
    {1150, 2, "やわらかい木材（サンモジュールなど）"},
    {1151, 3, "かたい木材（ケミカルウッド、木（朴）など）"},
    {1149, 4, "やわらかい樹脂（モデリングワックスなど）"},
    {1153, 5, "標準な樹脂（ABS、ポリアセタールなど）"},
    {1152, 6, "かたい樹脂（アクリル、ポリカーボネードなど）"},
    {1154, 7, "アルミ、真鍮など"},
};

CTAVDBMaterialType::CTAVDBMaterialType(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("材料のタイプ");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("新規に追加する材料を下記の材料タイプから近い材料を選択してください。\n"
                             "選択すると推奨するツールと切削条件が自動的に入力されます。",
                             this);
    gui::setControlId(intro, 1271);
    layout->addWidget(intro);
    auto* group = new QGroupBox("材料のタイプ", this);
    gui::setControlId(group, 1265);
    layout->addWidget(group);
    auto* grid = new QGridLayout(group);
    const std::pair<int, const char*> heads[] = {{1266, "発泡材"}, {1267, "木材"}, {1268, "樹脂"}, {1269, "軽金属"}};
    const int headRow[] = {0, 1, 3, 6};
    for (int i = 0; i < 4; ++i) {
        auto* head = new QLabel(QString::fromUtf8(heads[i].second), group);
        gui::setControlId(head, heads[i].first);
        grid->addWidget(head, headRow[i], 0);
    }
    int row = 0;
    for (const Choice& choice : kChoices) {
        auto* radio = new QRadioButton(QString::fromUtf8(choice.text), group);
        gui::setControlId(radio, choice.id);
        grid->addWidget(radio, row++, 1);
        connect(radio, &QRadioButton::clicked, this, [this, type = choice.type] {
            m_nMaterialType = type;
            gui::control<QPushButton>(this, kOk)->setEnabled(true);
        });
    }
    auto* note = new QLabel("これらの条件は推奨値です、必ずしも新規材料に適合する条件ではありません。\n"
                            "必要であれば、切削条件の修正・追加を行ってください。",
                            this);
    gui::setControlId(note, 1272);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    gui::setControlId(ok, kOk);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(cancel, kCancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

void CTAVDBMaterialType::OnInitDialog()
{
    gui::control<QPushButton>(this, kOk)->setEnabled(false);
    if (m_nMachineLevel >= kAllTypesLevel)
        return;
    gui::control<QLabel>(this, kLightMetalLabel)->setEnabled(false);
    gui::control<QRadioButton>(this, kLightMetalId)->setEnabled(false);
    if (m_nMachineLevel != 0)
        return;
    for (const Choice& choice : kChoices) {
        if (choice.id != kModellingWaxId)
            gui::control<QRadioButton>(this, choice.id)->setEnabled(false);
    }
}

int CTAVDBMaterialType::DoModal()
{
    OnInitDialog();
    return RunModalDialog(*this);
}
