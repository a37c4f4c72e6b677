// TFrmMain: the program's main window. Borderless, with its own title bar
// (title, the taxpayer line, minimise / maximise / close), a hint bar with
// the current step's hint and a menu, and the client panel that hosts the
// wizard steps. The user sizes it by its edges down to MinimumSize and
// maximises it by the maximise button or a double click on the title bar;
// the steps fill the client panel at any size. Closing it ends the program.
#pragma once

#include "widgets/nonefrm.h"

#include <QProxyStyle>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;
class TPictureButton;
class TWizardSteps;
class TZelPanel;
struct TAppData;

// How a menu item of MorePopupMenu is drawn: the colours and the font weight.
struct TMenuItemLook {
    QColor Brush;
    QColor Text;
    bool Bold;
};
TMenuItemLook MenuItemLook(bool selected, bool enabled, bool isDefault, const QColor& buttonFace);
// Where the caption of an item in rect starts, for a text height of textHeight ("高").
QPoint MenuTextOrigin(const QRect& rect, int textHeight);

// The step indicator's rich text: "1 所属期 › 2 报表文件 › 3 行列对应 › 4 转换",
// step `current` (0-based) marked; none marked for -1.
QString StepIndicatorText(int current);

// Draws the items of MorePopupMenu; separators are the platform's.
class TMenuItemStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

class TFrmMain : public TNoneFrm {
    Q_OBJECT

public:
    // The smallest size at which every step shows all of its controls.
    static constexpr QSize MinimumSize{900, 600};

    TFrmMain(TAppData& data, TWizardSteps& wizard, QWidget* parent = nullptr);
    ~TFrmMain() override;

    TZelPanel* MainZelPanel;
    TZelPanel* HeaderZelPanel;
    QLabel* TitleLabel;
    QLineEdit* NsrxxTextEdit;
    TPictureButton* MinButton;
    TPictureButton* MaxButton;
    TPictureButton* CloseButton;
    TZelPanel* IntoZelPanel;
    QLabel* MsgLabel;
    QLabel* StepsLabel;  // the four steps, the current one marked
    TPictureButton* MoreButton;
    QLineEdit* FocusSink;
    TZelPanel* FormZelPanel;
    QTimer* StartTimer;
    QSystemTrayIcon* TrayIcon;
    QMenu* MorePopupMenu;
    QAction* NsrxxMenu;
    QAction* SzMenu;
    QAction* NewImportMenu;

    void SetHint(const QString& text);
    // The taxpayer line from the buffer: name(number)type.
    void RefreshTaxpayerLine();

public slots:
    void StartWizard();
    void MinButtonClick();
    void MaxButtonClick();
    void CloseButtonClick();
    void ShowMoreMenu();
    void MorePopupMenuPopup();
    void NsrxxMenuClick();
    void NewImportMenuClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The maximise button shows "maximise" on a normal window, "restore" on a maximised one.
    void UpdateMaxButton();

    TAppData& data_;
    TWizardSteps& wizard_;
    bool shown_ = false;
    TMenuItemStyle* menuStyle_;
};
