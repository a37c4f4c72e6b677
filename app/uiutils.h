// The wizard's navigation: the list of the four steps, creating a step's
// window when it is first needed, showing it in the main window's client
// panel, moving forwards and backwards, restarting the wizard, and the
// taxpayer window. Every function that reports does so with a result text.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

struct TAppData;
class TStepFrm;

struct TDisplayForm {
    std::string Name;  // the step window's form name
    bool Current = false;
};
using TDisplayFormList = std::vector<TDisplayForm>;

// What the navigation shows its steps in and tells about them.
struct TWizardHost {
    QPointer<QWidget> Panel;  // the main window's client panel
    std::function<void(const QString&)> SetHint;
    // Called for each step window just created (tests inject their file
    // choosers here); may be empty.
    std::function<void(QWidget*)> StepCreated;
};

// The hints shown in the main window, by step.
extern const char* const StepHints[4];

// The steps of one wizard over the program's data. The step windows are
// children of the host panel, kept by form name in guarded pointers, so a
// window destroyed with its panel is simply gone; the ones still there are
// closed when the navigation ends.
class TWizardSteps {
public:
    explicit TWizardSteps(TAppData& data);
    ~TWizardSteps();
    TWizardSteps(const TWizardSteps&) = delete;
    TWizardSteps& operator=(const TWizardSteps&) = delete;

    void SetHost(TWizardHost host);

    const TDisplayFormList& StepList() const { return steps_; }
    void InitStepList();
    int StepIndex(const std::string& name) const;
    int CurrentStepIndex() const;
    std::string CurrentStepName() const;
    // The step window of that form name, nullptr while it does not exist.
    QWidget* StepWindow(const std::string& name) const;

    std::string ShowStep(const std::string& name);
    std::string ShowStepByIndex(int index);
    std::string ShowFirstStep();
    std::string NextStep();
    std::string PrevStep();
    // Closes and destroys every step window that exists.
    void CloseSteps();
    // Reloads the data and starts again at the first step.
    std::string RestartWizard();
    // Shows the taxpayer window: "ok", "cancel", or "cwbblx" / "nsrsbh" when the
    // statement type / identification number changed.
    std::string EditTaxpayer();

private:
    TStepFrm* CreateStep(int index, QWidget* parent);

    TAppData& data_;
    TWizardHost host_;
    TDisplayFormList steps_;
    std::array<QPointer<TStepFrm>, 4> windows_;
};
