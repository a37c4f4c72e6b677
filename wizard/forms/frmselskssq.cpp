// The controls sit in a small grid in the middle of the step; the rules
// (period list, proposal, check, save) are those of wizard/period.h. The
// year box takes at most four digits.
#include "wizard/forms/frmselskssq.h"

#include "util/dates.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFrmSelSKSSQ::TFrmSelSKSSQ(TFiling& filing, QWidget* parent) : TStepFrm(parent), filing_(filing)
{
    setObjectName(QStringLiteral("FrmSelSKSSQ"));
    setWindowTitle(QStringLiteral("选择财务报表所属期"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* SsqZelPanel = new TZelPanel(this);
    SsqZelPanel->setObjectName(QStringLiteral("SsqZelPanel"));
    SsqZelPanel->SetColor(Qt::white);
    outer->addWidget(SsqZelPanel, 1);

    auto* grid = new QGridLayout(SsqZelPanel);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(24);
    // Stretching columns 0 and 5 and rows 0 and 5 centres the controls. Row 5 has twice the
    // stretch of row 0, so the group sits above the middle.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(5, 2);

    YuecxRadioButton = new QRadioButton(QStringLiteral("月报"), SsqZelPanel);
    YuecxRadioButton->setObjectName(QStringLiteral("YuecxRadioButton"));
    JcxRadioButton = new QRadioButton(QStringLiteral("季报"), SsqZelPanel);
    JcxRadioButton->setObjectName(QStringLiteral("JcxRadioButton"));
    // The group makes the two radio buttons exclusive, so exactly one kind stays checked.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(YuecxRadioButton);
    kinds->addButton(JcxRadioButton);
    grid->addWidget(YuecxRadioButton, 1, 1, 1, 2);
    grid->addWidget(JcxRadioButton, 1, 3, 1, 2);

    NiancxMaskEdit = new QLineEdit(SsqZelPanel);
    NiancxMaskEdit->setObjectName(QStringLiteral("NiancxMaskEdit"));
    // Allows zero to four digits, so a year can be typed partly; CheckPeriod decides whether it is
    // acceptable.
    NiancxMaskEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    NiancxMaskEdit->setFixedWidth(90);
    grid->addWidget(NiancxMaskEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), SsqZelPanel), 2, 2);

    YuecxComboBox = new QComboBox(SsqZelPanel);
    YuecxComboBox->setObjectName(QStringLiteral("YuecxComboBox"));
    YuecxComboBox->setFixedWidth(90);
    grid->addWidget(YuecxComboBox, 2, 3);
    PeriodUnitLabel = new QLabel(SsqZelPanel);
    PeriodUnitLabel->setMinimumWidth(40);
    grid->addWidget(PeriodUnitLabel, 2, 4);

    grid->addWidget(NewMsgLabel(SsqZelPanel, 3000), 3, 1, 1, 4);

    QHBoxLayout* buttons = nullptr;
    // NewBottomPanel sets buttons to the panel's layout, which is used right after.
    outer->addWidget(NewBottomPanel(buttons));
    NextButton = NewStepButton(QStringLiteral("下一步"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    buttons->addWidget(NextButton);
    buttons->addStretch();

    // Both buttons share one slot, which reads the kind from whichever is checked. clicked, unlike
    // toggled, does not fire for the setChecked call below, so the constructor fills the list
    // itself.
    connect(YuecxRadioButton, &QRadioButton::clicked, this, &TFrmSelSKSSQ::YuecxRadioButtonClick);
    connect(JcxRadioButton, &QRadioButton::clicked, this, &TFrmSelSKSSQ::YuecxRadioButtonClick);
    connect(NextButton, &QAbstractButton::clicked, this, &TFrmSelSKSSQ::NextButtonClick);
    // Enter in the year box acts as Next.
    connect(NiancxMaskEdit, &QLineEdit::returnPressed, this, &TFrmSelSKSSQ::NextButtonClick);

    YuecxRadioButton->setChecked(true);
    FillPeriodList();
    SetDefaultPeriod();
}

TPeriodKind TFrmSelSKSSQ::Kind() const
{
    // Any state other than the month button checked counts as quarterly.
    return YuecxRadioButton->isChecked() ? TPeriodKind::Monthly : TPeriodKind::Quarterly;
}

void TFrmSelSKSSQ::FillPeriodList()
{
    // Cleared before refilling, so items of the other kind never remain.
    YuecxComboBox->clear();
    PeriodUnitLabel->setText(QString::fromStdString(PeriodUnit(Kind())));
    for (const std::string& item : PeriodItems(Kind()))
        YuecxComboBox->addItem(QString::fromStdString(item));
}

void TFrmSelSKSSQ::SetDefaultPeriod()
{
    const TPeriodChoice choice = DefaultPeriod(Kind(), Today());
    NiancxMaskEdit->setText(QString::fromStdString(choice.Year));
    // If the proposed number is not in the list, findText gives -1 and the combo shows no period.
    YuecxComboBox->setCurrentIndex(YuecxComboBox->findText(QString::fromStdString(choice.PeriodNo)));
}

std::string TFrmSelSKSSQ::CheckPeriod() const
{
    // The :: prefix calls the free function of the same name, not this member.
    return ::CheckPeriod(Kind(), NiancxMaskEdit->text().toStdString(), YuecxComboBox->currentText().toStdString());
}

std::string TFrmSelSKSSQ::SavePeriod()
{
    return ::SavePeriod(Kind(), NiancxMaskEdit->text().toStdString(), YuecxComboBox->currentText().toStdString(),
                        filing_.Period);
}

void TFrmSelSKSSQ::NextButtonClick()
{
    NextButton->setEnabled(false);
    // The period is saved only after the check passes. A failure text from either call is shown,
    // and the step stays.
    std::string result = CheckPeriod();
    if (result == "ok")
        result = SavePeriod();
    if (result == "ok")
        emit nextStepRequested();
    else
        ShowMsg(QString::fromStdString(result));
    NextButton->setEnabled(true);
}

void TFrmSelSKSSQ::YuecxRadioButtonClick()
{
    // A change of kind rebuilds the list and proposes the default year and period again, replacing
    // what was typed.
    FillPeriodList();
    SetDefaultPeriod();
}
