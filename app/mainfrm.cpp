// The window is laid out with Qt layouts inside a 1-pixel sky-blue frame;
// the client panel's size decides the step windows' size (they follow it
// when it resizes). The window asks the window system for minimise and
// maximise like a framed window, so the system's own maximise (keyboard,
// task bar, screen edges) works where the platform gives it. The wizard
// starts 50 ms after the first showing, so the window is on the screen
// before the first step is built. The menu's items are drawn by
// TMenuItemStyle: blue when selected, silver when disabled.
#include "app/mainfrm.h"

#include "app/appdata.h"
#include "app/uiutils.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QSystemTrayIcon>
#include <QTimer>

TMenuItemLook MenuItemLook(bool selected, bool enabled, bool isDefault, const QColor& buttonFace)
{
    TMenuItemLook look{selected ? QColor(0, 0, 255) : buttonFace, selected ? Qt::white : Qt::black, isDefault};
    if (!enabled)
        look.Text = QColor(192, 192, 192);
    return look;
}

QPoint MenuTextOrigin(const QRect& rect, int textHeight)
{
    const int textLeft = rect.left() + 10;
    return {textLeft + 9, rect.top() + rect.height() / 2 - textHeight / 2};
}

void TMenuItemStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    const TMenuItemLook look = MenuItemLook(selected, enabled, item->menuItemType == QStyleOptionMenuItem::DefaultItem,
                                            QApplication::palette().color(QPalette::Button));
    const QRect r = item->rect;
    const QRect textArea(r.left() + 10, r.top(), r.width() - 10, r.height());
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), 10, r.height()), look.Brush);
    painter->fillRect(textArea, look.Brush);
    QFont font = widget ? widget->font() : painter->font();
    font.setBold(look.Bold);
    painter->setFont(font);
    painter->setPen(look.Text);
    const QFontMetrics metrics(font);
    const QPoint origin = MenuTextOrigin(r, metrics.boundingRect(QStringLiteral("高")).height());
    painter->setClipRect(textArea);
    QString caption = item->text;
    caption.remove(QLatin1Char('&'));
    painter->drawText(QRect(origin, QPoint(textArea.right(), textArea.bottom())), Qt::AlignLeft | Qt::AlignTop,
                      caption);
    painter->restore();
}

QSize TMenuItemStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator)
        result = QSize(std::max(result.width(), 140), 30);
    return result;
}

namespace {

// A title-bar button's faces: the picture, and the hot one while pressed or under the mouse.
TZelPictures TitleButtonFaces(const QString& up, const QString& hot)
{
    TZelPictures pictures;
    pictures.Up = Picture(up, {48, 36});
    if (!hot.isEmpty()) {
        pictures.Hot = Picture(hot, {48, 36});
        pictures.Down = pictures.Hot;
    }
    pictures.Dis = pictures.Up;
    return pictures;
}

}  // namespace

TFrmMain::TFrmMain(TAppData& data, TWizardSteps& wizard, QWidget* parent)
    : TNoneFrm(parent), data_(data), wizard_(wizard)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Vennara-财务报表转换工具"));
    setWindowIcon(QIcon(Picture(QStringLiteral("logo"))));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    setFont(AppFont(13));
    setMinimumSize(MinimumSize);
    resize(1024, 768);
    SetResizable(true);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1);
    MainZelPanel = new TZelPanel(this);
    MainZelPanel->setObjectName(QStringLiteral("MainZelPanel"));
    frame->addWidget(MainZelPanel);
    AddDragSurface(MainZelPanel);

    auto* main = new QVBoxLayout(MainZelPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Title bar.
    HeaderZelPanel = new TZelPanel(MainZelPanel);
    HeaderZelPanel->setObjectName(QStringLiteral("HeaderZelPanel"));
    HeaderZelPanel->setFixedHeight(36);
    HeaderZelPanel->SetColor(Qt::white);
    AddDragSurface(HeaderZelPanel);
    auto* header = new QHBoxLayout(HeaderZelPanel);
    header->setContentsMargins(12, 0, 0, 0);
    header->setSpacing(0);
    auto* logo = new QLabel(HeaderZelPanel);
    logo->setPixmap(Picture(QStringLiteral("logo"), {22, 22}));
    AddDragSurface(logo);
    header->addWidget(logo);
    header->addSpacing(8);
    TitleLabel = new QLabel(QStringLiteral("Vennara-财务报表转换工具"), HeaderZelPanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setFont(AppFont(15, true));
    TitleLabel->setStyleSheet(QStringLiteral("color: grey;"));
    AddDragSurface(TitleLabel);
    header->addWidget(TitleLabel);
    NsrxxTextEdit = new QLineEdit(HeaderZelPanel);
    NsrxxTextEdit->setObjectName(QStringLiteral("NsrxxTextEdit"));
    NsrxxTextEdit->setReadOnly(true);
    NsrxxTextEdit->setEnabled(false);
    NsrxxTextEdit->setFrame(false);
    NsrxxTextEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NsrxxTextEdit->setFont(AppFont(13, true));
    NsrxxTextEdit->setStyleSheet(QStringLiteral("QLineEdit { color: blue; background: white; }"));
    header->addWidget(NsrxxTextEdit, 1);
    header->addSpacing(12);
    auto* HeaderDivider = new QFrame(HeaderZelPanel);
    HeaderDivider->setFrameShape(QFrame::VLine);
    HeaderDivider->setStyleSheet(QStringLiteral("color: silver;"));
    HeaderDivider->setFixedHeight(20);
    header->addWidget(HeaderDivider);
    auto titleButton = [&](const char* name, const QString& up, const QString& hot) {
        auto* button = new TPictureButton(HeaderZelPanel);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(48, 36);
        button->setFocusPolicy(Qt::NoFocus);
        button->SetPictures(TitleButtonFaces(up, hot));
        header->addWidget(button);
        return button;
    };
    MinButton = titleButton("MinButton", QStringLiteral("min"), QStringLiteral("min_hot"));
    MinButton->setToolTip(QStringLiteral("最小化"));
    MaxButton = titleButton("MaxButton", QStringLiteral("max"), QStringLiteral("max_hot"));
    UpdateMaxButton();
    CloseButton = titleButton("CloseButton", QStringLiteral("close"), QStringLiteral("close_hot"));
    CloseButton->setToolTip(QStringLiteral("关闭"));
    main->addWidget(HeaderZelPanel);

    // Hint bar.
    IntoZelPanel = new TZelPanel(MainZelPanel);
    IntoZelPanel->setObjectName(QStringLiteral("IntoZelPanel"));
    IntoZelPanel->setFixedHeight(51);
    IntoZelPanel->SetColor(QColor(233, 233, 233));
    auto* into = new QHBoxLayout(IntoZelPanel);
    into->setContentsMargins(16, 0, 0, 0);
    into->setSpacing(8);
    auto* Image1 = new QLabel(IntoZelPanel);
    Image1->setPixmap(Picture(QStringLiteral("hint"), {16, 16}));
    Image1->setFixedSize(16, 16);
    into->addWidget(Image1);
    MsgLabel = new QLabel(QStringLiteral("功能说明"), IntoZelPanel);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    into->addWidget(MsgLabel, 1);
    StepsLabel = new QLabel(IntoZelPanel);
    StepsLabel->setObjectName(QStringLiteral("StepsLabel"));
    StepsLabel->setTextFormat(Qt::RichText);
    into->addWidget(StepsLabel);
    auto* FunZelPanel = new TZelPanel(IntoZelPanel);
    FunZelPanel->setObjectName(QStringLiteral("FunZelPanel"));
    FunZelPanel->setFixedWidth(123);
    FunZelPanel->SetColor(QColor(233, 233, 233));
    auto* fun = new QHBoxLayout(FunZelPanel);
    fun->setContentsMargins(0, 0, 16, 0);
    fun->addStretch();
    FocusSink = new QLineEdit(FunZelPanel);
    FocusSink->setObjectName(QStringLiteral("FocusSink"));
    FocusSink->setFixedWidth(0);
    FocusSink->setFrame(false);
    fun->addWidget(FocusSink);
    MoreButton = new TPictureButton(FunZelPanel);
    MoreButton->setObjectName(QStringLiteral("MoreButton"));
    MoreButton->setFixedSize(32, 32);
    MoreButton->setToolTip(QStringLiteral("更多"));
    TZelPictures more;
    more.Up = Picture(QStringLiteral("more"), {32, 32});
    more.Hot = Picture(QStringLiteral("more_hot"), {32, 32});
    more.Down = more.Hot;
    MoreButton->SetPictures(more);
    fun->addWidget(MoreButton);
    into->addWidget(FunZelPanel);
    main->addWidget(IntoZelPanel);

    // Client panel for the steps.
    FormZelPanel = new TZelPanel(MainZelPanel);
    FormZelPanel->setObjectName(QStringLiteral("FormZelPanel"));
    FormZelPanel->SetColor(Qt::white);
    FormZelPanel->installEventFilter(this);
    main->addWidget(FormZelPanel, 1);

    MorePopupMenu = new QMenu(this);
    MorePopupMenu->setObjectName(QStringLiteral("MorePopupMenu"));
    menuStyle_ = new TMenuItemStyle;
    menuStyle_->setParent(this);
    MorePopupMenu->setStyle(menuStyle_);
    MorePopupMenu->setFont(font());
    NsrxxMenu = MorePopupMenu->addAction(QStringLiteral("纳税人设置"));
    QAction* N2 = MorePopupMenu->addSeparator();
    N2->setVisible(false);
    SzMenu = MorePopupMenu->addAction(QStringLiteral("设置"));
    SzMenu->setVisible(false);
    MorePopupMenu->addSeparator();
    NewImportMenu = MorePopupMenu->addAction(QStringLiteral("导入新的财务报表"));

    StartTimer = new QTimer(this);
    StartTimer->setSingleShot(true);
    StartTimer->setInterval(50);

    TrayIcon = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon->setToolTip(windowTitle());
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this] {
        showNormal();
        activateWindow();
    });

    connect(StartTimer, &QTimer::timeout, this, &TFrmMain::StartWizard);
    connect(MinButton, &QAbstractButton::clicked, this, &TFrmMain::MinButtonClick);
    connect(MaxButton, &QAbstractButton::clicked, this, &TFrmMain::MaxButtonClick);
    connect(CloseButton, &QAbstractButton::clicked, this, &TFrmMain::CloseButtonClick);
    connect(MoreButton, &QAbstractButton::clicked, this, &TFrmMain::ShowMoreMenu);
    connect(MorePopupMenu, &QMenu::aboutToShow, this, &TFrmMain::MorePopupMenuPopup);
    connect(NsrxxMenu, &QAction::triggered, this, &TFrmMain::NsrxxMenuClick);
    connect(NewImportMenu, &QAction::triggered, this, &TFrmMain::NewImportMenuClick);

    // The navigation shows its steps in the client panel.
    wizard_.SetHost({FormZelPanel, [this](const QString& hint) { SetHint(hint); }, {}});

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmMain::~TFrmMain()
{
    wizard_.CloseSteps();
}

QString StepIndicatorText(int current)
{
    static const char* const names[4] = {"所属期", "报表文件", "行列对应", "转换"};
    QStringList steps;
    for (int i = 0; i < 4; ++i) {
        const QString step = QString::number(i + 1) + QStringLiteral(" ") + QString::fromUtf8(names[i]);
        steps << (i == current ? QStringLiteral("<b style=\"color:#1e64c8\">") + step + QStringLiteral("</b>")
                               : QStringLiteral("<span style=\"color:#909090\">") + step + QStringLiteral("</span>"));
    }
    return steps.join(QStringLiteral("<span style=\"color:#909090\"> › </span>"));
}

void TFrmMain::SetHint(const QString& text)
{
    MsgLabel->setText(text);
    StepsLabel->setText(StepIndicatorText(wizard_.CurrentStepIndex()));
}

void TFrmMain::RefreshTaxpayerLine()
{
    TDBBuffer& buffer = data_.Buffer;
    NsrxxTextEdit->setText(QString::fromStdString(buffer.GetNsrmc() + "(" + buffer.GetNsrsbh() + ")" +
                                                  buffer.GetCwbblx()));
}

void TFrmMain::showEvent(QShowEvent* event)
{
    TNoneFrm::showEvent(event);
    if (!shown_) {
        shown_ = true;
        StartTimer->start();
    }
}

void TFrmMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgb(SkyBlue));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FormZelPanel && event->type() == QEvent::Resize) {
        // The step windows take the panel's width; their height follows the panel too.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        for (const TDisplayForm& step : wizard_.StepList())
            if (QWidget* window = wizard_.StepWindow(step.Name))
                window->resize(size);
    }
    return TNoneFrm::eventFilter(watched, event);
}

void TFrmMain::changeEvent(QEvent* event)
{
    TNoneFrm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UpdateMaxButton();
}

void TFrmMain::UpdateMaxButton()
{
    const bool maximized = isMaximized();
    MaxButton->SetPictures(maximized ? TitleButtonFaces(QStringLiteral("restore"), QStringLiteral("restore_hot"))
                                     : TitleButtonFaces(QStringLiteral("max"), QStringLiteral("max_hot")));
    MaxButton->setToolTip(maximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

void TFrmMain::StartWizard()
{
    StartTimer->stop();
    wizard_.ShowFirstStep();
    RefreshTaxpayerLine();
}

void TFrmMain::MinButtonClick()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    showMinimized();
}

void TFrmMain::MaxButtonClick()
{
    ToggleMaximized();
}

void TFrmMain::CloseButtonClick()
{
    close();
}

void TFrmMain::ShowMoreMenu()
{
    // The menu drops down below the picture, aligned to its right edge.
    const QSize menuSize = MorePopupMenu->sizeHint();
    const QPoint bottomRight = MoreButton->mapToGlobal(QPoint(MoreButton->width(), MoreButton->height()));
    MorePopupMenu->popup(QPoint(bottomRight.x() - menuSize.width(), bottomRight.y()));
}

void TFrmMain::MorePopupMenuPopup()
{
    NsrxxMenu->setEnabled(false);
    NewImportMenu->setEnabled(false);
    const std::string current = wizard_.CurrentStepName();
    if (current == "FrmConvert")
        NewImportMenu->setEnabled(true);
    if (current == "FrmSelSKSSQ")
        NsrxxMenu->setEnabled(true);
    FocusSink->setFocus();
}

void TFrmMain::NsrxxMenuClick()
{
    const std::string result = wizard_.EditTaxpayer();
    if (result == "ok" || result == "cancel") {
        // A new name alone needs no reload, but the header shows it at once.
        if (result == "ok")
            RefreshTaxpayerLine();
        return;
    }
    const std::string restarted = wizard_.RestartWizard();
    if (restarted != "ok") {
        ShowError("系统发生未知错误。\r\n" + restarted);
        close();
    }
    RefreshTaxpayerLine();
}

void TFrmMain::NewImportMenuClick()
{
    const std::string restarted = wizard_.RestartWizard();
    if (restarted != "ok") {
        ShowError("系统发生未知错误。\r\n" + restarted);
        close();
    }
}
