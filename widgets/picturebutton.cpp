// Faces are rendered at the button's size when it is painted, so one SVG
// serves every button size.
#include "widgets/picturebutton.h"

#include "widgets/pictures.h"

#include <QEnterEvent>
#include <QFile>
#include <QPainter>

// Strong focus lets the button take focus by tab and click, which the dotted frame in paintEvent
// shows.
TPictureButton::TPictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// A base name switches the button from its pictures to SVG faces, rendered again at the current
// size on every paint, so resizing needs no new call.
void TPictureButton::SetFaces(const QString& base)
{
    faces_ = base;
    update();
}

void TPictureButton::SetTextColor(const QColor& normal, const QColor& disabled)
{
    text_ = normal;
    disabledText_ = disabled;
    update();
}

TZelPicture TPictureButton::CurrentPicture() const
{
    // Each face file that exists is marked by a 1 by 1 pixmap, so ZelPictureFor applies its usual
    // fallbacks to faces; the up face is always assumed, so this branch never answers None.
    if (!faces_.isEmpty()) {
        auto exists = [&](const char* suffix) {
            return QFile::exists(QStringLiteral(":/pictures/%1_%2.svg").arg(faces_, QLatin1String(suffix)));
        };
        TZelPictures present;
        const QPixmap dot(1, 1);
        present.Up = dot;
        if (exists("hot"))
            present.Hot = dot;
        if (exists("down"))
            present.Down = dot;
        if (exists("dis"))
            present.Dis = dot;
        return ZelPictureFor(present, isEnabled(), inside_, isDown());
    }
    return ZelPictureFor(pictures_, isEnabled(), inside_, isDown());
}

QSize TPictureButton::sizeHint() const
{
    // A button with faces only has no up pixmap and asks for 75 by 25.
    if (!pictures_.Up.isNull())
        return pictures_.Up.deviceIndependentSize().toSize();
    return {75, 25};
}

void TPictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TZelPicture chosen = CurrentPicture();
    if (!faces_.isEmpty()) {
        // Indexed by TZelPicture, whose order None, Up, Hot, Down, Dis this list follows; e.g. a
        // disabled button with a dis face loads "button_dis" at the button's size.
        static const char* const suffixes[] = {"", "up", "hot", "down", "dis"};
        const QPixmap face = Picture(faces_ + QLatin1Char('_') + QLatin1String(suffixes[static_cast<int>(chosen)]), size());
        painter.drawPixmap(0, 0, face);
    } else if (chosen != TZelPicture::None) {
        const QPixmap* picture = &pictures_.Up;
        if (chosen == TZelPicture::Hot)
            picture = &pictures_.Hot;
        else if (chosen == TZelPicture::Down)
            picture = &pictures_.Down;
        else if (chosen == TZelPicture::Dis)
            picture = &pictures_.Dis;
        PaintZelPicture(painter, *picture, rect(), true);
    }
    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? text_ : disabledText_);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        QPen pen(QColor(255, 255, 255, 170), 1, Qt::DotLine);
        painter.setPen(pen);
        // The dotted frame sits 3 pixels inside the edges.
        painter.drawRoundedRect(rect().adjusted(3, 3, -4, -4), 2, 2);
    }
}

void TPictureButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // The inside flag is set after the base class handles the event, then a repaint shows the hot
    // face.
    inside_ = true;
    update();
}

void TPictureButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    inside_ = false;
    update();
}

TPictureButton* NewStepButton(const QString& caption, QWidget* parent)
{
    auto* button = new TPictureButton(parent);
    button->setText(caption);
    button->SetFaces(QStringLiteral("button"));
    // A fixed size keeps every wizard button at the size its faces are rendered for.
    button->setFixedSize(75, 25);
    return button;
}
