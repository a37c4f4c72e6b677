// TNoneFrm: the borderless window every window of the program derives from.
//
// A descendant names the surfaces that move the window when pressed
// (AddDragSurface); a press with any mouse button on one of them starts the
// window system's move, or, where the window system has none, the window
// follows the mouse until the button is released. A maximised window does
// not move. Modal use (the taxpayer window) goes through ShowModal and
// SetModalResult, which close the window and end its modal loop.
//
// A resizable window (SetResizable) is sized by its edges and corners: the
// cursor changes within a few pixels of them and a left press there starts
// the window system's resize, or the window's own where there is none. A
// double click on a drag surface maximises it or restores it. A maximised
// window has no edges to drag.
#pragma once

#include <QPointer>
#include <QWidget>

class QEventLoop;
class QMouseEvent;
class QWindow;

// The edges of a window of size size that pos lies on, within border pixels of them.
Qt::Edges EdgesAt(const QPoint& pos, const QSize& size, int border);
// The cursor over those edges (the arrow over none).
Qt::CursorShape EdgeCursor(Qt::Edges edges);
// The geometry after dragging edges of start by delta: the opposite edges
// stay where they are, the size stays within minimum and maximum.
QRect DraggedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum,
                      const QSize& maximum);

enum class TModalResult { None, Ok, Cancel };

class TNoneFrm : public QWidget {
    Q_OBJECT

public:
    explicit TNoneFrm(QWidget* parent = nullptr);
    ~TNoneFrm() override;

    // Pressing the mouse on surface moves the window.
    void AddDragSurface(QWidget* surface);
    // Starts moving the window from the press at globalPos; false when maximised.
    bool FormMouseDown(const QPointF& globalPos);
    bool Tracking() const { return tracking_; }

    // Lets the user size the window by its edges (border pixels wide) and
    // maximise it by a double click on a drag surface.
    void SetResizable(bool on, int border = 5);
    bool Resizable() const { return resizeBorder_ > 0; }
    bool Resizing() const { return resizing_; }
    // Maximises a normal window, restores a maximised one.
    void ToggleMaximized();

    // Shows the window application-modal and answers how it was closed.
    TModalResult ShowModal();
    void SetModalResult(TModalResult result);
    TModalResult ModalResult() const { return modalResult_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Mouse events of the window, before any widget sees them: the edges.
    bool WindowMouseEvent(QEvent* event);
    void ShowEdgeCursor(Qt::Edges edges);
    // Whether a press on a drag surface is the second of a double click.
    bool SecondClick(const QMouseEvent* event);

    bool tracking_ = false;
    QPoint grabOffset_;
    int resizeBorder_ = 0;
    QPointer<QWindow> watchedWindow_;
    bool resizing_ = false;
    Qt::Edges resizeEdges_;
    QRect resizeStart_;
    QPoint resizeGrab_;
    Qt::Edges cursorEdges_;
    quint64 lastPressTime_ = 0;
    QPoint lastPressPos_;
    bool lastPressValid_ = false;
    quint64 toggledAt_ = ~quint64(0);  // the time of the press that toggled last
    TModalResult modalResult_ = TModalResult::None;
    QPointer<QEventLoop> modalLoop_;
};
