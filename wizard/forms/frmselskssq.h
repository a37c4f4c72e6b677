// TFrmSelSKSSQ, the first wizard step, "选择财务报表所属期": monthly or
// quarterly, the year and the month or quarter. Next checks the input,
// stores the period in the filing and asks to move on.
#pragma once

#include "wizard/forms/stepfrm.h"
#include "wizard/period.h"

#include <chrono>
#include <string>

class QComboBox;
class QLineEdit;
class QRadioButton;
class TPictureButton;

class TFrmSelSKSSQ : public TStepFrm {
    Q_OBJECT

public:
    explicit TFrmSelSKSSQ(TFiling& filing, QWidget* parent = nullptr);

    QRadioButton* YuecxRadioButton;
    QRadioButton* JcxRadioButton;
    QLineEdit* NiancxMaskEdit;
    QComboBox* YuecxComboBox;
    QLabel* PeriodUnitLabel;
    TPictureButton* NextButton;

    TPeriodKind Kind() const;
    void FillPeriodList();
    void SetDefaultPeriod();
    std::string CheckPeriod() const;
    std::string SavePeriod();

public slots:
    void NextButtonClick();
    void YuecxRadioButtonClick();

private:
    TFiling& filing_;
};
