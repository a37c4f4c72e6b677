// Every box is a QMessageBox owned by the active window, so it stays above
// the borderless windows and centres on them.
#include "widgets/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

TMessageHandler& Handler()
{
    static TMessageHandler handler;
    return handler;
}

int Show(TMessageKind kind, const QString& caption, const std::string& text, int defaultButton = 1)
{
    const TMessage message{kind, caption, MessageText(text), defaultButton};
    if (Handler())
        return Handler()(message);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(message.Text);
    switch (kind) {
    case TMessageKind::Info:
        box.setIcon(QMessageBox::Information);
        break;
    case TMessageKind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (kind != TMessageKind::Question) {
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return 1;
    }
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(defaultButton == 2 ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? 1 : 2;
}

}  // namespace

void SetMessageHandler(TMessageHandler handler)
{
    Handler() = std::move(handler);
}

QString MessageText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void ShowInfo(const std::string& text)
{
    Show(TMessageKind::Info, QStringLiteral("提示"), text);
}

void ShowError(const std::string& text)
{
    Show(TMessageKind::Error, QStringLiteral("错误"), text);
}

void ShowException(const std::string& text)
{
    Show(TMessageKind::Exception, QStringLiteral("异常"), text);
}

int AskQuestion(const std::string& text, int defaultButton)
{
    return Show(TMessageKind::Question, QStringLiteral("提示"), text, defaultButton);
}
