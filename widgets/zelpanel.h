// TZelPanel: a panel that paints a picture per state (up, hot, down,
// disabled), optionally stretched, and writes its caption over it at a chosen
// alignment and offset. Without an up picture it paints as a plain panel.
//
// Which picture a state shows and where the caption goes are small pure
// functions, so the rules can be checked without painting.
#pragma once

#include <QPixmap>
#include <QWidget>

enum class TZelAlignmentVertical { Top, Center, Bottom };

// The four pictures of a painted control, by state.
struct TZelPictures {
    QPixmap Up;
    QPixmap Hot;
    QPixmap Down;
    QPixmap Dis;
};

enum class TZelPicture { None, Up, Hot, Down, Dis };

// The picture shown in a state: none without an up picture; disabled shows
// Dis; pressed shows Down; inside shows Hot; a missing picture falls back to Up.
TZelPicture ZelPictureFor(const TZelPictures& pictures, bool enabled, bool inside, bool pressed);

// Top-left corner of a caption of size caption on a panel of size panel.
// Divisions truncate towards zero; a caption wider than the panel with centre
// alignment starts at hOffset.
QPoint ZelCaptionPos(Qt::Alignment horizontal, TZelAlignmentVertical vertical, int hOffset, int vOffset,
                     QSize caption, QSize panel);

class TZelPanel : public QWidget {
    Q_OBJECT

public:
    explicit TZelPanel(QWidget* parent = nullptr);

    void SetUpGraph(const QPixmap& picture);
    void SetHotGraph(const QPixmap& picture) { pictures_.Hot = picture; }
    void SetDownGraph(const QPixmap& picture) { pictures_.Down = picture; }
    void SetDisGraph(const QPixmap& picture) { pictures_.Dis = picture; }
    const TZelPictures& Pictures() const { return pictures_; }

    bool Stretched() const { return stretched_; }
    void SetStretched(bool on);
    bool AutoSized() const { return autoSized_; }
    void SetAutoSized(bool on);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    TZelAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
    void SetAlignmentVertical(TZelAlignmentVertical alignment);
    int HOffSet() const { return hOffset_; }
    void SetHOffSet(int offset);
    int VOffSet() const { return vOffset_; }
    void SetVOffSet(int offset);

    // The background colour of the plain panel.
    void SetColor(const QColor& color);

    bool Inside() const { return inside_; }
    bool Pressed() const { return pressed_; }
    // The picture the panel paints now.
    TZelPicture CurrentPicture() const;

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TZelPictures pictures_;
    bool stretched_ = false;
    bool autoSized_ = false;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    TZelAlignmentVertical alignmentVertical_ = TZelAlignmentVertical::Center;
    int hOffset_ = 0;
    int vOffset_ = 0;
    bool inside_ = false;
    bool pressed_ = false;
};

// Paints a state's picture at the top-left corner of rect, or stretched over it.
void PaintZelPicture(QPainter& painter, const QPixmap& picture, const QRect& rect, bool stretched);
