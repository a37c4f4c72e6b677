// The base windows: the painted panel's picture choice, caption position and
// auto-size; moving a borderless window; the menu item look; the real
// message boxes' captions, icons and buttons.
#include "app/mainfrm.h"
#include "app/msgbox.h"
#include "app/nonefrm.h"
#include "app/zelpanel.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QPixmap Dot()
{
    QPixmap picture(10, 10);
    picture.fill(Qt::red);
    return picture;
}

}  // namespace

TEST(ZelPanel, PictureByState)
{
    TZelPictures all{Dot(), Dot(), Dot(), Dot()};
    TZelPictures upOnly{Dot(), {}, {}, {}};
    TZelPictures none{{}, Dot(), Dot(), Dot()};
    struct Case {
        const TZelPictures& pictures;
        bool enabled, inside, pressed;
        TZelPicture expected;
    } cases[] = {
        {all, true, true, true, TZelPicture::Down},   {all, true, true, false, TZelPicture::Hot},
        {all, true, false, true, TZelPicture::Down},  {all, true, false, false, TZelPicture::Up},
        {all, false, true, true, TZelPicture::Dis},   {upOnly, true, true, true, TZelPicture::Up},
        {upOnly, true, true, false, TZelPicture::Up}, {upOnly, false, false, false, TZelPicture::Up},
        {none, true, true, false, TZelPicture::None}, {none, false, false, false, TZelPicture::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelPictureFor(c.pictures, c.enabled, c.inside, c.pressed), c.expected)
            << c.enabled << c.inside << c.pressed;
}

TEST(ZelPanel, CaptionPosition)
{
    const QSize panel(100, 50);
    const QSize caption(40, 10);
    struct Case {
        Qt::Alignment h;
        TZelAlignmentVertical v;
        int hOff, vOff;
        QSize caption;
        QPoint expected;
    } cases[] = {
        {Qt::AlignLeft, TZelAlignmentVertical::Top, 5, 3, caption, {6, 3}},
        {Qt::AlignRight, TZelAlignmentVertical::Bottom, 5, 3, caption, {100 - 40 - 5 - 1, 50 - 10 - 3 - 1}},
        {Qt::AlignHCenter, TZelAlignmentVertical::Center, 2, -4, caption, {30 + 2, 20 - 4}},
        {Qt::AlignHCenter, TZelAlignmentVertical::Center, 0, 0, QSize(41, 11), {29, 19}},  // halves truncated
        {Qt::AlignHCenter, TZelAlignmentVertical::Center, 7, 0, QSize(150, 80), {7, 0}},   // wider than the panel
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelCaptionPos(c.h, c.v, c.hOff, c.vOff, c.caption, panel), c.expected);
}

TEST(ZelPanel, AutoSizeActsOnlyOnAChangeWithAPicture)
{
    TZelPanel panel;
    EXPECT_EQ(panel.size(), QSize(100, 100));
    panel.SetAutoSized(true);  // no picture: nothing
    EXPECT_EQ(panel.size(), QSize(100, 100));
    panel.SetUpGraph(QPixmap(30, 20));
    panel.SetAutoSized(true);  // same value: nothing
    EXPECT_EQ(panel.size(), QSize(100, 100));
    panel.SetAutoSized(false);
    panel.SetAutoSized(true);
    EXPECT_EQ(panel.size(), QSize(30, 20));
}

TEST(NoneFrm, PressingASurfaceMovesTheWindowUnlessMaximised)
{
    TNoneFrm form;
    auto* surface = new QWidget(&form);
    surface->setGeometry(0, 0, 200, 40);
    auto* other = new QWidget(&form);
    other->setGeometry(0, 50, 200, 40);
    form.AddDragSurface(surface);
    form.setGeometry(100, 100, 300, 200);
    form.show();

    auto send = [](QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button) {
        QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // Any button starts the move.
    send(surface, QEvent::MouseButtonPress, {110, 110}, Qt::RightButton);
    send(surface, QEvent::MouseMove, {160, 130}, Qt::RightButton);
    send(surface, QEvent::MouseButtonRelease, {160, 130}, Qt::RightButton);
    EXPECT_EQ(form.pos(), QPoint(150, 120));

    // Not a surface: nothing moves.
    send(other, QEvent::MouseButtonPress, {170, 180}, Qt::LeftButton);
    send(other, QEvent::MouseMove, {200, 200}, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(150, 120));

    form.showMaximized();
    EXPECT_FALSE(form.FormMouseDown(QPointF(10, 10)));
}

TEST(MainMenu, ItemLookAndTextOrigin)
{
    const QColor face(240, 240, 240);
    struct Case {
        bool selected, enabled, isDefault;
        QColor brush, text;
    } cases[] = {
        {true, true, false, QColor(0, 0, 255), Qt::white},
        {false, true, true, face, Qt::black},
        {true, false, false, QColor(0, 0, 255), QColor(192, 192, 192)},
        {false, false, false, face, QColor(192, 192, 192)},
    };
    for (const Case& c : cases) {
        const TMenuItemLook look = MenuItemLook(c.selected, c.enabled, c.isDefault, face);
        EXPECT_EQ(look.Brush, c.brush);
        EXPECT_EQ(look.Text, c.text);
        EXPECT_EQ(look.Bold, c.isDefault);
    }
    // Text 9 pixels into the text area (10 pixels right of the item), centred by truncated halves.
    EXPECT_EQ(MenuTextOrigin(QRect(2, 30, 140, 29), 15), QPoint(2 + 10 + 9, 30 + 14 - 7));
}

// The real boxes: caption, icon, buttons, and 否 as the default when asked.
TEST(MessageBoxes, CaptionsIconsAndButtons)
{
    struct Seen {
        QString caption;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString defaultButton;
        QString text;
    };
    std::vector<Seen> seen;
    auto answerNextBox = [&](const QString& click) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&seen, click, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            Seen s{box->windowTitle(), box->icon(), {}, {}, box->text()};
            for (QAbstractButton* button : box->buttons())
                s.buttons << button->text();
            s.buttons.sort();
            if (box->defaultButton())
                s.defaultButton = box->defaultButton()->text();
            seen.push_back(s);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == click)
                    button->click();
        });
        timer->start();
    };

    answerNextBox(QStringLiteral("确定"));
    ShowInfo("财务报表转换完成。\r\nXML文件：a.xml");
    answerNextBox(QStringLiteral("确定"));
    ShowError("数据库未打开。");
    answerNextBox(QStringLiteral("确定"));
    ShowException("boom");
    answerNextBox(QStringLiteral("是"));
    EXPECT_EQ(AskQuestion("继续？", 1), 1);
    answerNextBox(QStringLiteral("否"));
    EXPECT_EQ(AskQuestion("继续？", 2), 2);

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(seen[0].text, QStringLiteral("财务报表转换完成。\nXML文件：a.xml"));
    EXPECT_EQ(seen[1].caption, QStringLiteral("错误"));
    EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[1].buttons, QStringList{QStringLiteral("确定")});
    EXPECT_EQ(seen[2].caption, QStringLiteral("异常"));
    EXPECT_EQ(seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[3].caption, QStringLiteral("提示"));
    EXPECT_EQ(seen[3].icon, QMessageBox::Question);
    EXPECT_EQ(seen[3].buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
    EXPECT_EQ(seen[3].defaultButton, QStringLiteral("是"));
    EXPECT_EQ(seen[4].defaultButton, QStringLiteral("否"));
}
