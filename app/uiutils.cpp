// Steps ask to move through their signals, which are connected here when a
// window is made.
#include "app/uiutils.h"

#include "app/appdata.h"
#include "wizard/forms/frmconvert.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"

const char* const StepHints[4] = {
    "请选择财务报表所属期。",
    "请选择需要转换的财务报表Excel文件。",
    "请配置财务报表Excel与XML的行列对应关系。",
    "请选择转换后的XML文件的保存目录。",
};

namespace {

const char* const StepNames[4] = {"FrmSelSKSSQ", "FrmSelCWBB", "FrmSetRC", "FrmConvert"};

}  // namespace

TWizardSteps::TWizardSteps(TAppData& data) : data_(data) {}

TWizardSteps::~TWizardSteps()
{
    CloseSteps();
}

TStepFrm* TWizardSteps::CreateStep(int index, QWidget* parent)
{
    TDBBuffer& buffer = data_.Buffer;
    TFiling& filing = data_.Filing;
    switch (index) {
    case 0: return new TFrmSelSKSSQ(filing, parent);
    case 1: return new TFrmSelCWBB(buffer, filing, parent);
    case 2: return new TFrmSetRC(buffer, filing, parent);
    default: return new TFrmConvert(buffer, filing, parent);
    }
}

void TWizardSteps::SetHost(TWizardHost host)
{
    host_ = std::move(host);
}

void TWizardSteps::InitStepList()
{
    steps_.clear();
    for (const char* name : StepNames)
        steps_.push_back({name, false});
}

int TWizardSteps::StepIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (steps_[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

int TWizardSteps::CurrentStepIndex() const
{
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (steps_[i].Current)
            return static_cast<int>(i);
    return -1;
}

std::string TWizardSteps::CurrentStepName() const
{
    const int index = CurrentStepIndex();
    return index < 0 ? std::string() : steps_[index].Name;
}

QWidget* TWizardSteps::StepWindow(const std::string& name) const
{
    const int index = StepIndex(name);
    return index < 0 ? nullptr : windows_[index].data();
}

std::string TWizardSteps::ShowStep(const std::string& name)
{
    const int index = StepIndex(name);
    if (index == -1)
        return "ok";
    for (TDisplayForm& step : steps_)
        step.Current = false;
    QWidget* panel = host_.Panel;
    if (!windows_[index]) {
        TStepFrm* window = CreateStep(index, panel);
        QObject::connect(window, &TStepFrm::nextStepRequested, window, [this] { NextStep(); });
        QObject::connect(window, &TStepFrm::prevStepRequested, window, [this] { PrevStep(); });
        windows_[index] = window;
        if (host_.StepCreated)
            host_.StepCreated(window);
    }
    for (std::size_t i = 0; i < windows_.size(); ++i)
        if (static_cast<int>(i) != index && windows_[i])
            windows_[i]->hide();
    TStepFrm* window = windows_[index];
    if (panel) {
        window->setParent(panel);
        window->setGeometry(0, 0, panel->width(), panel->height());
    }
    window->show();
    steps_[index].Current = true;
    if (host_.SetHint)
        host_.SetHint(QString::fromUtf8(StepHints[index]));
    return "ok";
}

std::string TWizardSteps::ShowStepByIndex(int index)
{
    if (index < 0 || index > 3)
        return "ok";
    return ShowStep(StepNames[index]);
}

std::string TWizardSteps::ShowFirstStep()
{
    return ShowStepByIndex(0);
}

std::string TWizardSteps::NextStep()
{
    const int current = CurrentStepIndex();
    if (current != 3)
        ShowStepByIndex(current + 1);
    return "ok";
}

std::string TWizardSteps::PrevStep()
{
    const int current = CurrentStepIndex();
    if (current != 0)
        ShowStepByIndex(current - 1);
    return "ok";
}

void TWizardSteps::CloseSteps()
{
    for (QPointer<TStepFrm>& window : windows_) {
        try {
            if (window) {
                window->close();
                delete window.data();
            }
        } catch (...) {
        }
        window = nullptr;
    }
}

std::string TWizardSteps::RestartWizard()
{
    TDBBuffer& buffer = data_.Buffer;
    std::string result = buffer.LoadCwbblx();
    if (result == "ok")
        result = buffer.LoadNsrxx();
    if (result == "ok") {
        try {
            CloseSteps();
        } catch (const std::exception& e) {
            result = e.what();
        }
    }
    if (result == "ok")
        result = buffer.LoadCwbbAll();
    if (result == "ok") {
        try {
            InitStepList();
        } catch (const std::exception& e) {
            result = e.what();
        }
    }
    if (result == "ok")
        ShowFirstStep();
    return result;
}

std::string TWizardSteps::EditTaxpayer()
{
    TDBBuffer& buffer = data_.Buffer;
    const std::string type = buffer.GetCwbblxDm();
    const std::string number = buffer.GetNsrsbh();
    std::string result;
    {
        TFrmNsrxx window(buffer);
        result = window.ShowModal() == TModalResult::Ok ? "ok" : "cancel";
    }
    if (buffer.GetCwbblxDm() != type)
        return "cwbblx";
    if (buffer.GetNsrsbh() != number)
        return "nsrsbh";
    return result;
}
