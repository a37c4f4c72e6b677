// The step windows are children of the host panel, kept by form name in
// guarded pointers, so a window destroyed with its panel is simply gone.
// Steps ask to move through their signals, which are connected here when a
// window is made.
#include "app/uiutils.h"

#include "app/appdata.h"
#include "db/dbbuffer.h"
#include "wizard/forms/frmconvert.h"
#include "wizard/forms/frmnsrxx.h"
#include "wizard/forms/frmselcwbb.h"
#include "wizard/forms/frmselskssq.h"
#include "wizard/forms/frmsetrc.h"

#include <array>

const char* const StepHints[4] = {
    "请选择财务报表所属期。",
    "请选择需要转换的财务报表Excel文件。",
    "请配置财务报表Excel与XML的行列对应关系。",
    "请选择转换后的XML文件的保存目录。",
};

namespace {

const char* const StepNames[4] = {"FrmSelSKSSQ", "FrmSelCWBB", "FrmSetRC", "FrmConvert"};

TDisplayFormList steps;
std::array<QPointer<TStepFrm>, 4> windows;
TWizardHost host;

TStepFrm* CreateStep(int index, QWidget* parent)
{
    TDBBuffer& buffer = DBBuffer();
    TFiling& filing = Filing();
    switch (index) {
    case 0: return new TFrmSelSKSSQ(filing, parent);
    case 1: return new TFrmSelCWBB(buffer, filing, parent);
    case 2: return new TFrmSetRC(buffer, filing, parent);
    default: return new TFrmConvert(buffer, filing, parent);
    }
}

}  // namespace

const TDisplayFormList& StepList()
{
    return steps;
}

void SetWizardHost(TWizardHost wizardHost)
{
    host = std::move(wizardHost);
}

void InitStepList()
{
    steps.clear();
    for (const char* name : StepNames)
        steps.push_back({name, false});
}

int StepIndex(const std::string& name)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

int CurrentStepIndex()
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].Current)
            return static_cast<int>(i);
    return -1;
}

std::string CurrentStepName()
{
    const int index = CurrentStepIndex();
    return index < 0 ? std::string() : steps[index].Name;
}

QWidget* StepWindow(const std::string& name)
{
    const int index = StepIndex(name);
    return index < 0 ? nullptr : windows[index].data();
}

std::string ShowStep(const std::string& name)
{
    const int index = StepIndex(name);
    if (index == -1)
        return "ok";
    for (TDisplayForm& step : steps)
        step.Current = false;
    QWidget* panel = host.Panel;
    if (!windows[index]) {
        TStepFrm* window = CreateStep(index, panel);
        QObject::connect(window, &TStepFrm::nextStepRequested, window, [] { NextStep(); });
        QObject::connect(window, &TStepFrm::prevStepRequested, window, [] { PrevStep(); });
        windows[index] = window;
        if (host.StepCreated)
            host.StepCreated(window);
    }
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (static_cast<int>(i) != index && windows[i])
            windows[i]->hide();
    TStepFrm* window = windows[index];
    if (panel) {
        window->setParent(panel);
        window->setGeometry(0, 0, panel->width(), panel->height());
    }
    window->show();
    steps[index].Current = true;
    if (host.SetHint)
        host.SetHint(QString::fromUtf8(StepHints[index]));
    return "ok";
}

std::string ShowStepByIndex(int index)
{
    if (index < 0 || index > 3)
        return "ok";
    return ShowStep(StepNames[index]);
}

std::string ShowFirstStep()
{
    return ShowStepByIndex(0);
}

std::string NextStep()
{
    const int current = CurrentStepIndex();
    if (current != 3)
        ShowStepByIndex(current + 1);
    return "ok";
}

std::string PrevStep()
{
    const int current = CurrentStepIndex();
    if (current != 0)
        ShowStepByIndex(current - 1);
    return "ok";
}

void CloseSteps()
{
    for (QPointer<TStepFrm>& window : windows) {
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

std::string RestartWizard()
{
    TDBBuffer& buffer = DBBuffer();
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

std::string EditTaxpayer()
{
    TDBBuffer& buffer = DBBuffer();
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
