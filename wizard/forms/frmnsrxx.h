// TFrmNsrxx, "纳税人信息": records the taxpayer's identification number, name
// and statement type. Shown modally at start-up when no taxpayer is recorded
// and from the main window's menu; the modal result is Ok once the record
// is saved, Cancel otherwise.
#pragma once

#include "widgets/nonefrm.h"

#include <string>

class QLineEdit;
class QTimer;
class TDBBuffer;
class TLookupComboBox;
class TPictureButton;
class TZelPanel;

class TFrmNsrxx : public TNoneFrm {
    Q_OBJECT

public:
    explicit TFrmNsrxx(TDBBuffer& buffer, QWidget* parent = nullptr);

    QLineEdit* NsrsbhEdit;
    QLineEdit* NsrmcEdit;
    TLookupComboBox* CwbblxLCB;
    QLineEdit* MsgEdit;
    TPictureButton* ConfirmButton;
    TPictureButton* CancelButton;
    QTimer* MsgTimer;

public slots:
    void ConfirmButtonClick();
    void CancelButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadNsrxxFields();
    void ShowCheckMessage(const QString& text);

    TDBBuffer& buffer_;
    TZelPanel* FormPanel;
};
