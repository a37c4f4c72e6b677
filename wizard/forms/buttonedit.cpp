// The button sits beside the box inside one frame, so the pair looks and
// tabs like a single control.
#include "wizard/forms/buttonedit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_->setReadOnly(true);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(button_, &QToolButton::clicked, this, &TButtonEdit::buttonClicked);
    setFocusProxy(edit_);
}

QString TButtonEdit::text() const
{
    return edit_->text();
}

void TButtonEdit::setText(const QString& text)
{
    edit_->setText(text);
}
