// The bottom bar centres its buttons with stretches on both sides, which
// places them at half the free width as the resize rule asks.
#include "wizard/forms/stepfrm.h"

#include "widgets/picturebutton.h"

#include "widgets/pictures.h"
#include "widgets/zelpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

TStepFrm::TStepFrm(QWidget* parent) : TNoneFrm(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QString TStepFrm::Message() const
{
    return MsgLabel && !MsgLabel->isHidden() ? MsgLabel->text() : QString();
}

QLabel* TStepFrm::NewMsgLabel(QWidget* parent, int milliseconds)
{
    MsgLabel = new QLabel(parent);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setStyleSheet(QStringLiteral("color: red;"));
    MsgLabel->setAlignment(Qt::AlignCenter);
    MsgLabel->hide();
    MsgTimer = new QTimer(this);
    MsgTimer->setInterval(milliseconds);
    connect(MsgTimer, &QTimer::timeout, this, &TStepFrm::HideMsg);
    return MsgLabel;
}

void TStepFrm::ShowMsg(const QString& text)
{
    MsgLabel->setText(text);
    MsgLabel->show();
    MsgTimer->start();
}

void TStepFrm::HideMsg()
{
    MsgTimer->stop();
    MsgLabel->clear();
    MsgLabel->hide();
}

TZelPanel* TStepFrm::NewBottomPanel(QHBoxLayout*& buttons)
{
    auto* bottom = new TZelPanel(this);
    bottom->setObjectName(QStringLiteral("BottomZelPanel"));
    bottom->setFixedHeight(48);
    bottom->SetColor(QColor(0xF5, 0xF8, 0xFC));
    buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(73);
    buttons->addStretch();
    return bottom;
}

TZelPanel* TStepFrm::NewPrevNextPanel(TPictureButton*& prev, TPictureButton*& next)
{
    QHBoxLayout* buttons = nullptr;
    TZelPanel* bottom = NewBottomPanel(buttons);
    prev = NewStepButton(QStringLiteral("上一步"), this);
    prev->setObjectName(QStringLiteral("PrevButton"));
    next = NewStepButton(QStringLiteral("下一步"), this);
    next->setObjectName(QStringLiteral("NextButton"));
    buttons->addWidget(prev);
    buttons->addWidget(next);
    buttons->addStretch();
    return bottom;
}
