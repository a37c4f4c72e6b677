// TNoneFrm: the borderless window every window of the program derives from.
//
// A descendant names the surfaces that move the window when pressed
// (AddDragSurface); a press with any mouse button on one of them starts the
// window system's move, or, where the window system has none, the window
// follows the mouse until the button is released. A maximised window does
// not move. Modal use (the taxpayer window) goes through ShowModal and
// SetModalResult, which close the window and end its modal loop.
#pragma once

#include <QPointer>
#include <QWidget>

class QEventLoop;

enum class TModalResult { None, Ok, Cancel };

class TNoneFrm : public QWidget {
    Q_OBJECT

public:
    explicit TNoneFrm(QWidget* parent = nullptr);

    // Pressing the mouse on surface moves the window.
    void AddDragSurface(QWidget* surface);
    // Starts moving the window from the press at globalPos; false when maximised.
    bool FormMouseDown(const QPointF& globalPos);
    bool Tracking() const { return tracking_; }

    // Shows the window application-modal and answers how it was closed.
    TModalResult ShowModal();
    void SetModalResult(TModalResult result);
    TModalResult ModalResult() const { return modalResult_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool tracking_ = false;
    QPoint grabOffset_;
    TModalResult modalResult_ = TModalResult::None;
    QPointer<QEventLoop> modalLoop_;
};
