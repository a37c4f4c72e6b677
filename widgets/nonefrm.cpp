// The move uses QWindow::startSystemMove, which hands the drag to the window
// system as the title bar would; platforms that refuse it (offscreen, some
// X11 window managers) get the mouse tracking of eventFilter instead. The
// resize goes the same way with startSystemResize. The edges are watched on
// the window's QWindow, which sees every mouse event before the widget under
// the mouse does, so the edges work over any child; their cursor is an
// override cursor while the mouse is on them, as the children set their own.
// A double click is told from the presses' own times, before the first
// press's move has begun, since a move the window system runs may swallow
// the release between the two presses.
#include "widgets/nonefrm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>

namespace {

// Marks the widgets whose presses move their window.
const char* const DragSurfaceProperty = "vennaraDragSurface";

}  // namespace

Qt::Edges EdgesAt(const QPoint& pos, const QSize& size, int border)
{
    Qt::Edges edges;
    const int x = pos.x();
    const int y = pos.y();
    if (border <= 0 || x < 0 || y < 0 || x >= size.width() || y >= size.height())
        return edges;
    if (x < border)
        edges |= Qt::LeftEdge;
    else if (x >= size.width() - border)
        edges |= Qt::RightEdge;
    if (y < border)
        edges |= Qt::TopEdge;
    else if (y >= size.height() - border)
        edges |= Qt::BottomEdge;
    // Corners reach twice as far along each edge, so they are easy to catch.
    const int corner = 2 * border;
    if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && !(edges & (Qt::TopEdge | Qt::BottomEdge))) {
        if (y < corner)
            edges |= Qt::TopEdge;
        else if (y >= size.height() - corner)
            edges |= Qt::BottomEdge;
    } else if ((edges & (Qt::TopEdge | Qt::BottomEdge)) && !(edges & (Qt::LeftEdge | Qt::RightEdge))) {
        if (x < corner)
            edges |= Qt::LeftEdge;
        else if (x >= size.width() - corner)
            edges |= Qt::RightEdge;
    }
    return edges;
}

Qt::CursorShape EdgeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // "\" from the top-left to the bottom-right corner, "/" across the other two.
        const bool topLeft = (edges & Qt::LeftEdge) && (edges & Qt::TopEdge);
        const bool bottomRight = (edges & Qt::RightEdge) && (edges & Qt::BottomEdge);
        return topLeft || bottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect DraggedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum)
{
    QRect result = start;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        const int change = edges & Qt::LeftEdge ? -delta.x() : delta.x();
        const int width =
            std::clamp(start.width() + change, minimum.width(), std::max(minimum.width(), maximum.width()));
        if (edges & Qt::LeftEdge)
            result.setLeft(start.left() + start.width() - width);
        else
            result.setWidth(width);
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        const int change = edges & Qt::TopEdge ? -delta.y() : delta.y();
        const int height =
            std::clamp(start.height() + change, minimum.height(), std::max(minimum.height(), maximum.height()));
        if (edges & Qt::TopEdge)
            result.setTop(start.top() + start.height() - height);
        else
            result.setHeight(height);
    }
    return result;
}

TNoneFrm::TNoneFrm(QWidget* parent) : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
}

TNoneFrm::~TNoneFrm()
{
    ShowEdgeCursor({});
}

void TNoneFrm::SetResizable(bool on, int border)
{
    resizeBorder_ = on ? std::max(border, 1) : 0;
    if (!on) {
        resizing_ = false;
        ShowEdgeCursor({});
    }
    if (on && isWindow() && windowHandle() && watchedWindow_ != windowHandle()) {
        watchedWindow_ = windowHandle();
        watchedWindow_->installEventFilter(this);
    }
}

void TNoneFrm::ToggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TNoneFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's QWindow exists from the first showing on; it may be made anew later.
    if (Resizable())
        SetResizable(true, resizeBorder_);
}

void TNoneFrm::ShowEdgeCursor(Qt::Edges edges)
{
    if (edges == cursorEdges_)
        return;
    if (!cursorEdges_)
        QGuiApplication::setOverrideCursor(EdgeCursor(edges));
    else if (!edges)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::changeOverrideCursor(EdgeCursor(edges));
    cursorEdges_ = edges;
}

bool TNoneFrm::WindowMouseEvent(QEvent* event)
{
    const bool sizable =
        Resizable() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (resizing_) {
            setGeometry(DraggedGeometry(resizeStart_, resizeEdges_, mouse->globalPosition().toPoint() - resizeGrab_,
                                        minimumSize(), maximumSize()));
            return true;
        }
        if (mouse->buttons() == Qt::NoButton)
            ShowEdgeCursor(sizable ? EdgesAt(mouse->position().toPoint(), size(), resizeBorder_) : Qt::Edges());
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = sizable && mouse->button() == Qt::LeftButton
                                    ? EdgesAt(mouse->position().toPoint(), size(), resizeBorder_)
                                    : Qt::Edges();
        if (!edges)
            return false;
        // A press on an edge is the edge's, never the child's under it.
        if (event->type() == QEvent::MouseButtonDblClick || resizing_)
            return true;
        QWindow* handle = windowHandle();
        if (handle && handle->startSystemResize(edges))
            return true;
        resizing_ = true;
        resizeEdges_ = edges;
        resizeStart_ = geometry();
        resizeGrab_ = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!resizing_)
            return false;
        resizing_ = false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        ShowEdgeCursor(sizable ? EdgesAt(mouse->position().toPoint(), size(), resizeBorder_) : Qt::Edges());
        return true;
    }
    case QEvent::Leave:
        if (!resizing_)
            ShowEdgeCursor({});
        return false;
    default:
        return false;
    }
}

bool TNoneFrm::SecondClick(const QMouseEvent* event)
{
    const quint64 time = event->timestamp();
    const QPoint pos = event->globalPosition().toPoint();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool second = lastPressValid_ && time >= lastPressTime_ &&
                        time - lastPressTime_ < static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                        (pos - lastPressPos_).manhattanLength() <= hints->startDragDistance();
    // A third press starts a new pair.
    lastPressValid_ = !second;
    lastPressTime_ = time;
    lastPressPos_ = pos;
    return second;
}

void TNoneFrm::AddDragSurface(QWidget* surface)
{
    surface->setProperty(DragSurfaceProperty, true);
    surface->installEventFilter(this);
}

bool TNoneFrm::FormMouseDown(const QPointF& globalPos)
{
    QWidget* top = window();
    if (top->isMaximized())
        return false;
    QWindow* handle = top->windowHandle();
    if (handle && handle->startSystemMove())
        return true;
    tracking_ = true;
    grabOffset_ = globalPos.toPoint() - top->pos();
    return true;
}

bool TNoneFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && Resizable())
        return WindowMouseEvent(event) || QWidget::eventFilter(watched, event);
    if (!watched->property(DragSurfaceProperty).toBool())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (Resizable() && mouse->button() == Qt::LeftButton && SecondClick(mouse)) {
            toggledAt_ = mouse->timestamp();
            ToggleMaximized();
            return true;
        }
        // Taken here, so that a press on a label does not reach the panel under it as a second move.
        FormMouseDown(mouse->globalPosition());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        if (!Resizable())
            break;
        // The double click the platform reports, unless the second press already toggled.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && mouse->timestamp() != toggledAt_) {
            lastPressValid_ = false;
            ToggleMaximized();
        }
        return true;
    }
    case QEvent::MouseMove:
        if (!tracking_)
            break;
        window()->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabOffset_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!tracking_)
            break;
        tracking_ = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

TModalResult TNoneFrm::ShowModal()
{
    modalResult_ = TModalResult::None;
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_ShowModal, true);
    show();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    return modalResult_ == TModalResult::Ok ? TModalResult::Ok : TModalResult::Cancel;
}

void TNoneFrm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    close();
}

void TNoneFrm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (modalLoop_)
        modalLoop_->quit();
}
