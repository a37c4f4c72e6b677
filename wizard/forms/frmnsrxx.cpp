// The window is one painted panel with the background picture; the boxes
// sit at fixed positions over the picture's frames, each with a label above
// it that stays when the box is filled. The text boxes also show their hints as Qt
// placeholders (grey while empty), so a hint can never be mistaken for
// input. The checks and their order are those of CheckNsrxxInput; a check
// message stays two seconds, a failed save stays until the next message. A
// taxpayer number whose check character does not fit is saved only when the
// user confirms it. Before any taxpayer is recorded, Escape asks before it
// ends the program.
#include "wizard/forms/frmnsrxx.h"

#include "db/dbbuffer.h"
#include "widgets/msgbox.h"
#include "widgets/picturebutton.h"
#include "widgets/pictures.h"
#include "widgets/zelpanel.h"
#include "wizard/forms/lookupcombo.h"
#include "wizard/taxpayer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

// The field's name in small grey type just above its box, on the white panel.
void AddFieldLabel(QWidget* parent, const std::string& text, int top)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setGeometry(512, top - 20, 258, 18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label->setFont(AppFont(11));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66));
    label->setPalette(colours);
}

QLineEdit* NewHintEdit(QWidget* parent, const std::string& hint, int top)
{
    AddFieldLabel(parent, hint, top);
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(512, top, 258, 28);
    edit->setPlaceholderText(QString::fromStdString(hint));
    edit->setFrame(false);
    edit->setFont(AppFont(15));
    return edit;
}

}  // namespace

TFrmNsrxx::TFrmNsrxx(TDBBuffer& buffer, QWidget* parent) : TNoneFrm(parent), buffer_(buffer)
{
    setObjectName(QStringLiteral("FrmNsrxx"));
    setWindowTitle(QStringLiteral("纳税人信息"));
    setFixedSize(800, 367);

    FormPanel = new TZelPanel(this);
    FormPanel->setGeometry(0, 0, 800, 367);
    FormPanel->SetUpGraph(Picture(QStringLiteral("nsrxx_background"), {800, 367}));
    FormPanel->SetStretched(true);
    FormPanel->SetCaption(QStringLiteral("纳税人信息"));
    FormPanel->SetAlignment(Qt::AlignLeft);
    FormPanel->SetAlignmentVertical(TZelAlignmentVertical::Top);
    FormPanel->SetHOffSet(40);
    FormPanel->SetVOffSet(40);
    FormPanel->setFont(AppFont(26, true));
    QPalette captionColour = FormPanel->palette();
    captionColour.setColor(QPalette::WindowText, Qt::white);
    FormPanel->setPalette(captionColour);
    AddDragSurface(FormPanel);

    NsrsbhEdit = NewHintEdit(FormPanel, NsrsbhHint, 103);
    NsrsbhEdit->setObjectName(QStringLiteral("NsrsbhEdit"));
    NsrmcEdit = NewHintEdit(FormPanel, NsrmcHint, 156);
    NsrmcEdit->setObjectName(QStringLiteral("NsrmcEdit"));

    CwbblxLCB = new TLookupComboBox(FormPanel);
    CwbblxLCB->setObjectName(QStringLiteral("CwbblxLCB"));
    CwbblxLCB->setGeometry(512, 210, 258, 28);
    CwbblxLCB->setFont(AppFont(15));
    CwbblxLCB->setPlaceholderText(QStringLiteral("财务报表类型"));
    AddFieldLabel(FormPanel, "财务报表类型", 210);
    CwbblxLCB->SetClearOnDelete(true);
    CwbblxLCB->SetColumnWidths(40, 214);
    std::vector<std::pair<std::string, std::string>> types;
    TMemData& data = buffer_.CwbblxData;
    const int keyField = data.FieldIndex("cwbblx_dm");
    const int nameField = data.FieldIndex("cwbblx");
    for (int row = 0; keyField >= 0 && nameField >= 0 && row < data.RecordCount(); ++row)
        types.emplace_back(ValueToString(data.ValueAt(row, keyField)), ValueToString(data.ValueAt(row, nameField)));
    CwbblxLCB->SetRows(types);

    MsgEdit = new QLineEdit(FormPanel);
    MsgEdit->setObjectName(QStringLiteral("MsgEdit"));
    MsgEdit->setGeometry(512, 246, 258, 27);
    MsgEdit->setEnabled(false);
    MsgEdit->setFrame(false);
    MsgEdit->setFont(AppFont(13));
    MsgEdit->setStyleSheet(QStringLiteral("QLineEdit { color: red; background: transparent; }"));

    ConfirmButton = new TPictureButton(FormPanel);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    ConfirmButton->setText(QStringLiteral("确定"));
    ConfirmButton->SetFaces(QStringLiteral("button"));
    ConfirmButton->setFont(AppFont(15));
    ConfirmButton->setGeometry(512, 282, 112, 37);
    CancelButton = new TPictureButton(FormPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setText(QStringLiteral("取消"));
    CancelButton->SetFaces(QStringLiteral("button_plain"));
    CancelButton->SetTextColor(QColor(0x2F, 0x6F, 0xB3), Qt::gray);
    CancelButton->setFont(AppFont(15));
    CancelButton->setGeometry(660, 282, 112, 37);
    connect(ConfirmButton, &QAbstractButton::clicked, this, &TFrmNsrxx::ConfirmButtonClick);
    connect(CancelButton, &QAbstractButton::clicked, this, &TFrmNsrxx::CancelButtonClick);

    MsgTimer = new QTimer(this);
    MsgTimer->setInterval(2000);
    connect(MsgTimer, &QTimer::timeout, this, [this] {
        MsgTimer->stop();
        MsgEdit->clear();
    });

    setTabOrder(NsrsbhEdit, NsrmcEdit);
    setTabOrder(NsrmcEdit, CwbblxLCB);
    setTabOrder(CwbblxLCB, ConfirmButton);
    setTabOrder(ConfirmButton, CancelButton);

    LoadNsrxxFields();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmNsrxx::LoadNsrxxFields()
{
    TMemData& record = buffer_.NsrxxData;
    if (record.Active() && record.RecordCount() > 0) {
        record.First();
        NsrsbhEdit->setText(QString::fromStdString(record.AsString("nsrsbh")));
        NsrmcEdit->setText(QString::fromStdString(record.AsString("nsrmc")));
        CwbblxLCB->SetTextValue(record.AsString("cwbblx"));
    } else {
        NsrsbhEdit->clear();
        NsrmcEdit->clear();
        CwbblxLCB->setCurrentIndex(-1);
    }
}

void TFrmNsrxx::ShowCheckMessage(const QString& text)
{
    MsgEdit->setText(text);
    MsgTimer->start();
}

void TFrmNsrxx::ConfirmButtonClick()
{
    ConfirmButton->setEnabled(false);
    const TNsrsbhCheck number = CheckNsrsbh(NsrsbhEdit->text().toStdString());
    const std::string nsrmc = NsrmcEdit->text().toStdString();
    const std::string key = CwbblxLCB->KeyValue();
    const std::string check = CheckNsrxxInput(number.Normalized, nsrmc, key);
    if (number.Error.empty())
        NsrsbhEdit->setText(QString::fromStdString(number.Normalized));
    if (check != "ok") {
        ShowCheckMessage(QString::fromStdString(check));
    } else if (!number.Warning.empty() &&
               AskQuestion(number.Warning + "\r\n点击“是”，按“" + number.Normalized +
                               "”保存。\r\n点击“否”，返回修改。",
                           2) != 1) {
        NsrsbhEdit->setFocus();
    } else {
        const std::string saved =
            buffer_.SaveNsrxx(number.Normalized, nsrmc, CwbblxLCB->currentText().toStdString(), key);
        if (saved == "ok") {
            ConfirmButton->setEnabled(true);
            SetModalResult(TModalResult::Ok);
            return;
        }
        // A failed save stays until the next message replaces it.
        MsgTimer->stop();
        MsgEdit->setText(QString::fromStdString(saved).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
    ConfirmButton->setEnabled(true);
}

void TFrmNsrxx::CancelButtonClick()
{
    SetModalResult(TModalResult::Cancel);
}

void TFrmNsrxx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Without a taxpayer the program cannot go on: cancelling ends it.
        const bool first = !buffer_.NsrxxData.Active() || buffer_.NsrxxData.RecordCount() == 0;
        if (!first || AskQuestion("还没有录入纳税人信息，程序将退出。确定退出吗？", 2) == 1)
            CancelButtonClick();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !CancelButton->hasFocus()) {
        ConfirmButtonClick();
        return;
    }
    TNoneFrm::keyPressEvent(event);
}
