// The panel keeps its state (inside, pressed, enabled) in flags that the
// mouse events change, and repaints whenever a flag or a setting changes.
// Painting first draws the plain panel (background colour and caption),
// then the chosen picture, then the caption again over the picture.
#include "widgets/zelpanel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TZelPicture ZelPictureFor(const TZelPictures& pictures, bool enabled, bool inside, bool pressed)
{
    // Without an up picture there is nothing to fall back to, so the state does not matter.
    // Disabled outranks pressed, which outranks inside: e.g. enabled, pressed and inside with no
    // down picture gives Up, not Hot.
    if (pictures.Up.isNull())
        return TZelPicture::None;
    if (!enabled)
        return pictures.Dis.isNull() ? TZelPicture::Up : TZelPicture::Dis;
    if (pressed)
        return pictures.Down.isNull() ? TZelPicture::Up : TZelPicture::Down;
    if (inside)
        return pictures.Hot.isNull() ? TZelPicture::Up : TZelPicture::Hot;
    return TZelPicture::Up;
}

QPoint ZelCaptionPos(Qt::Alignment horizontal, TZelAlignmentVertical vertical, int hOffset, int vOffset,
                     QSize caption, QSize panel)
{
    const int w = caption.width();
    const int h = caption.height();
    const int W = panel.width();
    const int H = panel.height();
    int x = 0;
    // Left is tested before right, so a value holding both aligns left; AlignHCenter falls through
    // to centring.
    if (horizontal & Qt::AlignLeft)
        x = hOffset + 1;
    else if (horizontal & Qt::AlignRight)
        x = W - w - hOffset - 1;
    else
        x = std::max((W - w) / 2, 0) + hOffset;
    int y = 0;
    switch (vertical) {
    case TZelAlignmentVertical::Top:
        y = vOffset;
        break;
    case TZelAlignmentVertical::Center:
        y = std::max((H - h) / 2, 0) + vOffset;
        break;
    case TZelAlignmentVertical::Bottom:
        // Bottom alignment, like right, keeps one pixel from the edge: 30 - 14 - 1 gives y 15.
        y = H - h - vOffset - 1;
        break;
    }
    return {x, y};
}

void PaintZelPicture(QPainter& painter, const QPixmap& picture, const QRect& rect, bool stretched)
{
    // Stretched scales the picture to rect; otherwise it keeps its size and is clipped by the
    // widget.
    if (stretched)
        painter.drawPixmap(rect, picture);
    else
        painter.drawPixmap(rect.topLeft(), picture);
}

TZelPanel::TZelPanel(QWidget* parent) : QWidget(parent)
{
    resize(100, 100);
    // The auto-filled background is painted from the palette's Window colour, which is how
    // SetColor takes effect.
    setAutoFillBackground(true);
}

void TZelPanel::SetUpGraph(const QPixmap& picture)
{
    pictures_.Up = picture;
    update();
}

void TZelPanel::SetStretched(bool on)
{
    if (stretched_ == on)
        return;
    stretched_ = on;
    update();
}

void TZelPanel::SetAutoSized(bool on)
{
    if (autoSized_ == on)
        return;
    autoSized_ = on;
    // The size follows the up picture only at the moment auto-sizing is switched on; switching it
    // off keeps the current size.
    if (on && !pictures_.Up.isNull()) {
        resize(pictures_.Up.deviceIndependentSize().toSize());
        update();
    }
}

void TZelPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TZelPanel::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void TZelPanel::SetAlignmentVertical(TZelAlignmentVertical alignment)
{
    if (alignmentVertical_ == alignment)
        return;
    alignmentVertical_ = alignment;
    update();
}

void TZelPanel::SetHOffSet(int offset)
{
    if (hOffset_ == offset)
        return;
    hOffset_ = offset;
    update();
}

void TZelPanel::SetVOffSet(int offset)
{
    if (vOffset_ == offset)
        return;
    vOffset_ = offset;
    update();
}

void TZelPanel::SetColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    // The colour lives in the palette rather than in a field, so it is inherited and changed like
    // any palette colour.
    setPalette(p);
}

TZelPicture TZelPanel::CurrentPicture() const
{
    return ZelPictureFor(pictures_, isEnabled(), inside_, pressed_);
}

void TZelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The plain panel: the background is auto-filled; the caption is centred vertically.
    if (!caption_.isEmpty())
        painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), caption_);
    const TZelPicture chosen = CurrentPicture();
    // No up picture: the panel stays plain, background and centred caption only.
    if (chosen == TZelPicture::None)
        return;
    const QPixmap* picture = &pictures_.Up;
    switch (chosen) {
    case TZelPicture::Hot: picture = &pictures_.Hot; break;
    case TZelPicture::Down: picture = &pictures_.Down; break;
    case TZelPicture::Dis: picture = &pictures_.Dis; break;
    default: break;
    }
    PaintZelPicture(painter, *picture, rect(), stretched_);
    if (!caption_.isEmpty()) {
        // The caption's box is measured with the widget's font so ZelCaptionPos can align it; a
        // single line is drawn from that corner.
        const QFontMetrics metrics(font());
        const QSize size(metrics.horizontalAdvance(caption_), metrics.height());
        const QPoint at = ZelCaptionPos(alignment_, alignmentVertical_, hOffset_, vOffset_, size, this->size());
        painter.drawText(QRect(at, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
}

void TZelPanel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    inside_ = true;
    update();
    // The signal follows the repaint request, so handlers see inside_ already updated.
    emit mouseEntered();
}

void TZelPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    inside_ = false;
    update();
    emit mouseLeft();
}

void TZelPanel::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Only the left button presses the panel; other buttons leave its picture unchanged.
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void TZelPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // The press is cleared only by a left release, which the widget receives even when the mouse
    // was released outside it.
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        update();
    }
}

void TZelPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The disabled picture depends on isEnabled, so enabling or disabling needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}
