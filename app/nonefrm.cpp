// The move uses QWindow::startSystemMove, which hands the drag to the window
// system as the title bar would; platforms that refuse it (offscreen, some
// X11 window managers) get the mouse tracking of eventFilter instead.
#include "app/nonefrm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Marks the widgets whose presses move their window.
const char* const DragSurfaceProperty = "vennaraDragSurface";

}  // namespace

TNoneFrm::TNoneFrm(QWidget* parent) : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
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
    if (!watched->property(DragSurfaceProperty).toBool())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Taken here, so that a press on a label does not reach the panel under it as a second move.
        FormMouseDown(static_cast<QMouseEvent*>(event)->globalPosition());
        return true;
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
