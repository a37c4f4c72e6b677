// TPictureButton: a button that paints one picture per state, like the
// painted panel, with its caption centred over the picture. The title-bar
// buttons, the wizard's buttons and the taxpayer window's buttons are these.
#pragma once

#include "widgets/zelpanel.h"

#include <QAbstractButton>

class TPictureButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TPictureButton(QWidget* parent = nullptr);

    // The four faces from the pictures "<base>_up", "_hot", "_down", "_dis",
    // those that exist, stretched over the button.
    void SetFaces(const QString& base);
    void SetPictures(const TZelPictures& pictures) { pictures_ = pictures; update(); }
    void SetTextColor(const QColor& normal, const QColor& disabled);

    TZelPicture CurrentPicture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TZelPictures pictures_;
    QString faces_;
    QColor text_ = Qt::white;
    QColor disabledText_ = Qt::white;
    bool inside_ = false;
};

// A wizard button (next, previous, convert) of 75 by 25 pixels.
TPictureButton* NewStepButton(const QString& caption, QWidget* parent);
