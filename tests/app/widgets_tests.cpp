// The base windows: the painted panel's picture choice, caption position and
// auto-size; moving, sizing and maximising a borderless window; the menu
// item look; the real message boxes' captions, icons and buttons.
#include "app/mainfrm.h"
#include "widgets/msgbox.h"
#include "widgets/nonefrm.h"
#include "widgets/zelpanel.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

TEST(NoneFrm, EdgesCursorsAndDraggedGeometry)
{
    const QSize size(200, 100);
    struct EdgeCase {
        QPoint pos;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    } edges[] = {
        {{100, 50}, {}, Qt::ArrowCursor},
        {{0, 50}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{199, 50}, Qt::RightEdge, Qt::SizeHorCursor},
        {{195, 50}, {}, Qt::ArrowCursor},  // just inside the 4-pixel border
        {{100, 3}, Qt::TopEdge, Qt::SizeVerCursor},
        {{100, 99}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
        {{199, 99}, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
        {{199, 0}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{1, 94}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},  // corners reach twice as far
        {{6, 98}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
        {{9, 98}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{-1, 50}, {}, Qt::ArrowCursor},  // outside the window
        {{200, 50}, {}, Qt::ArrowCursor},
    };
    for (const EdgeCase& c : edges) {
        EXPECT_EQ(EdgesAt(c.pos, size, 4), c.edges) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(EdgeCursor(c.edges), c.cursor) << c.pos.x() << "," << c.pos.y();
    }
    EXPECT_EQ(EdgesAt({0, 0}, size, 0), Qt::Edges());

    const QRect start(100, 100, 400, 300);
    const QSize minimum(300, 200), maximum(600, 500);
    struct DragCase {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    } drags[] = {
        {Qt::RightEdge | Qt::BottomEdge, {50, 30}, {100, 100, 450, 330}},
        {Qt::LeftEdge, {-20, 99}, {80, 100, 420, 300}},               // the right edge stays
        {Qt::TopEdge, {99, 40}, {100, 140, 400, 260}},                // the bottom edge stays
        {Qt::LeftEdge | Qt::TopEdge, {250, 250}, {200, 200, 300, 200}},  // stops at the minimum
        {Qt::RightEdge, {500, 0}, {100, 100, 600, 300}},              // and at the maximum
        {Qt::Edges(), {50, 50}, start},
    };
    for (const DragCase& c : drags)
        EXPECT_EQ(DraggedGeometry(start, c.edges, c.delta, minimum, maximum), c.expected) << c.edges.toInt();
}

// Over a child that fills it, the window's edges show their cursor and a left
// press there sizes the window (here by the window's own tracking, as the
// offscreen platform has no system resize); a maximised window has no edges.
TEST(NoneFrm, ResizableWindowSizesByItsEdgesOverItsChildren)
{
    TNoneFrm form;
    auto* child = new QWidget(&form);
    child->setGeometry(0, 0, 300, 200);
    form.SetResizable(true, 5);
    form.setMinimumSize(250, 150);
    form.setGeometry(100, 100, 300, 200);
    form.show();
    QWindow* window = form.windowHandle();
    ASSERT_NE(window, nullptr);
    auto overrideShape = [] {
        return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    };

    QTest::mouseMove(window, {298, 100});
    EXPECT_EQ(overrideShape(), Qt::SizeHorCursor);
    QTest::mouseMove(window, {150, 100});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The bottom-right corner sizes the window; the top-left corner stays.
    QTest::mousePress(window, Qt::LeftButton, {}, {298, 198});
    EXPECT_TRUE(form.Resizing());
    QTest::mouseMove(window, {278, 188});
    QTest::mouseRelease(window, Qt::LeftButton, {}, {278, 188});
    EXPECT_FALSE(form.Resizing());
    EXPECT_EQ(form.geometry(), QRect(100, 100, 280, 190));

    // The left edge dragged far right stops at the minimum width; the right edge stays.
    QTest::mousePress(window, Qt::LeftButton, {}, {1, 100});
    QTest::mouseMove(window, {101, 100});
    QTest::mouseRelease(window, Qt::LeftButton, {}, {101, 100});
    EXPECT_EQ(form.geometry(), QRect(130, 100, 250, 190));

    // A right press on an edge is the child's.
    QTest::mousePress(window, Qt::RightButton, {}, {1, 100});
    EXPECT_FALSE(form.Resizing());
    QTest::mouseRelease(window, Qt::RightButton, {}, {1, 100});

    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry() != QRect(130, 100, 250, 190); }, 2000));
    const QRect maximized = form.geometry();
    QTest::mouseMove(window, {1, 100});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mousePress(window, Qt::LeftButton, {}, {1, 100});
    EXPECT_FALSE(form.Resizing());
    QTest::mouseMove(window, {101, 100});
    QTest::mouseRelease(window, Qt::LeftButton, {}, {101, 100});
    EXPECT_EQ(form.geometry(), maximized);
}

// Only a resizable window maximises by a double click on a drag surface, and
// only when the two presses are close in time.
TEST(NoneFrm, DoubleClickOnASurfaceMaximisesAndRestores)
{
    auto pressTwice = [](TNoneFrm& form, QWidget* surface, quint64 first, quint64 second) {
        for (quint64 time : {first, second}) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            press.setTimestamp(time);
            QApplication::sendEvent(surface, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            release.setTimestamp(time + 10);
            QApplication::sendEvent(surface, &release);
        }
        return form.isMaximized();
    };
    TNoneFrm fixed;
    auto* fixedSurface = new QWidget(&fixed);
    fixed.AddDragSurface(fixedSurface);
    fixed.show();
    EXPECT_FALSE(pressTwice(fixed, fixedSurface, 1000, 1100));

    TNoneFrm form;
    auto* surface = new QWidget(&form);
    surface->setGeometry(0, 0, 200, 40);
    form.AddDragSurface(surface);
    form.SetResizable(true);
    form.setGeometry(100, 100, 300, 200);
    form.show();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    EXPECT_FALSE(pressTwice(form, surface, 1000, 1000 + interval + 50));  // too slow
    EXPECT_TRUE(pressTwice(form, surface, 10000, 10100));
    EXPECT_FALSE(pressTwice(form, surface, 20000, 20100));
    EXPECT_EQ(form.geometry(), QRect(100, 100, 300, 200));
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
