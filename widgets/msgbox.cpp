// Every box is a QMessageBox owned by the active window, so it stays above
// the borderless windows and centres on them. A handler that replaces the
// boxes is kept by the application object, so it ends with the application
// that set it.
#include "widgets/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char* const HandlerName = "vennaraMessageHandler";

class THandlerHolder : public QObject {
public:
    explicit THandlerHolder(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(HandlerName)); }
    TMessageHandler Handler;
};

// The application's handler holder, made when create is set; nullptr without
// an application or without a holder.
THandlerHolder* Holder(bool create)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* holder = dynamic_cast<THandlerHolder*>(
        app->findChild<QObject*>(QLatin1String(HandlerName), Qt::FindDirectChildrenOnly));
    if (!holder && create)
        holder = new THandlerHolder(app);
    return holder;
}

int Show(TMessageKind kind, const QString& caption, const std::string& text, int defaultButton = 1)
{
    const TMessage message{kind, caption, MessageText(text), defaultButton};
    if (THandlerHolder* holder = Holder(false); holder && holder->Handler)
        return holder->Handler(message);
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
    if (THandlerHolder* holder = Holder(handler != nullptr))
        holder->Handler = std::move(handler);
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
