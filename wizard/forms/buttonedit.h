// TButtonEdit: a read-only text box with one button at its right end; only
// the button (or the program) changes the text. The workbook rows' file box
// and the output folder box are these.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class TButtonEdit : public QWidget {
    Q_OBJECT

public:
    explicit TButtonEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* Button() const { return button_; }

signals:
    void buttonClicked();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};
