// TStepFrm: what the four wizard steps share. A step checks its own input
// and then asks to move on or back through its signals; the wizard's
// navigation connects them. A step may show a red message under its
// controls for a while.
#pragma once

#include "widgets/nonefrm.h"

#include <QString>

class QLabel;
class QTimer;
class QHBoxLayout;
class TZelPanel;
class TPictureButton;

class TStepFrm : public TNoneFrm {
    Q_OBJECT

public:
    explicit TStepFrm(QWidget* parent = nullptr);

    // The message label's text while it is shown; empty when hidden.
    QString Message() const;

signals:
    void nextStepRequested();
    void prevStepRequested();

protected:
    // A red label, hidden until ShowMsg; MsgTimer hides it after milliseconds.
    QLabel* NewMsgLabel(QWidget* parent, int milliseconds);
    // Shows text and starts the timer again, so each message stays its full time.
    void ShowMsg(const QString& text);
    void HideMsg();
    // The bottom bar of 48 pixels whose buttons are centred.
    TZelPanel* NewBottomPanel(QHBoxLayout*& buttons);
    // The bottom bar with the "上一步" and "下一步" buttons.
    TZelPanel* NewPrevNextPanel(TPictureButton*& prev, TPictureButton*& next);

    QLabel* MsgLabel = nullptr;
    QTimer* MsgTimer = nullptr;
};
