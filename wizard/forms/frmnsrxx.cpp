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

    ZelPanel1 = new TZelPanel(this);
    ZelPanel1->setGeometry(0, 0, 800, 367);
    ZelPanel1->SetUpGraph(Picture(QStringLiteral("nsrxx_background"), {800, 367}));
    ZelPanel1->SetStretched(true);
    ZelPanel1->SetCaption(QStringLiteral("纳税人信息"));
    ZelPanel1->SetAlignment(Qt::AlignLeft);
    ZelPanel1->SetAlignmentVertical(TZelAlignmentVertical::Top);
    ZelPanel1->SetHOffSet(40);
    ZelPanel1->SetVOffSet(40);
    ZelPanel1->setFont(AppFont(26, true));
    QPalette captionColour = ZelPanel1->palette();
    captionColour.setColor(QPalette::WindowText, Qt::white);
    ZelPanel1->setPalette(captionColour);
    AddDragSurface(ZelPanel1);

    NsrsbhEdit = NewHintEdit(ZelPanel1, NsrsbhHint, 103);
    NsrsbhEdit->setObjectName(QStringLiteral("NsrsbhEdit"));
    NsrmcEdit = NewHintEdit(ZelPanel1, NsrmcHint, 156);
    NsrmcEdit->setObjectName(QStringLiteral("NsrmcEdit"));

    CwbblxLCB = new TLookupComboBox(ZelPanel1);
    CwbblxLCB->setObjectName(QStringLiteral("CwbblxLCB"));
    CwbblxLCB->setGeometry(512, 210, 258, 28);
    CwbblxLCB->setFont(AppFont(15));
    CwbblxLCB->setPlaceholderText(QStringLiteral("财务报表类型"));
    AddFieldLabel(ZelPanel1, "财务报表类型", 210);
    CwbblxLCB->SetClearOnDelete(true);
    CwbblxLCB->SetColumnWidths(40, 214);
    std::vector<std::pair<std::string, std::string>> types;
    TMemData& data = buffer_.CwbblxData;
    const int keyField = data.FieldIndex("cwbblx_dm");
    const int nameField = data.FieldIndex("cwbblx");
    for (int row = 0; keyField >= 0 && nameField >= 0 && row < data.RecordCount(); ++row)
        types.emplace_back(ValueToString(data.ValueAt(row, keyField)), ValueToString(data.ValueAt(row, nameField)));
    CwbblxLCB->SetRows(types);

    MsgEdit = new QLineEdit(ZelPanel1);
    MsgEdit->setObjectName(QStringLiteral("MsgEdit"));
    MsgEdit->setGeometry(512, 246, 258, 27);
    MsgEdit->setEnabled(false);
    MsgEdit->setFrame(false);
    MsgEdit->setFont(AppFont(13));
    MsgEdit->setStyleSheet(QStringLiteral("QLineEdit { color: red; background: transparent; }"));

    RzBmpButton1 = new TPictureButton(ZelPanel1);
    RzBmpButton1->setObjectName(QStringLiteral("RzBmpButton1"));
    RzBmpButton1->setText(QStringLiteral("确定"));
    RzBmpButton1->SetFaces(QStringLiteral("button"));
    RzBmpButton1->setFont(AppFont(15));
    RzBmpButton1->setGeometry(512, 282, 112, 37);
    RzBmpButton2 = new TPictureButton(ZelPanel1);
    RzBmpButton2->setObjectName(QStringLiteral("RzBmpButton2"));
    RzBmpButton2->setText(QStringLiteral("取消"));
    RzBmpButton2->SetFaces(QStringLiteral("button_plain"));
    RzBmpButton2->SetTextColor(QColor(0x2F, 0x6F, 0xB3), Qt::gray);
    RzBmpButton2->setFont(AppFont(15));
    RzBmpButton2->setGeometry(660, 282, 112, 37);
    connect(RzBmpButton1, &QAbstractButton::clicked, this, &TFrmNsrxx::RzBmpButton1Click);
    connect(RzBmpButton2, &QAbstractButton::clicked, this, &TFrmNsrxx::RzBmpButton2Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        MsgEdit->clear();
    });

    setTabOrder(NsrsbhEdit, NsrmcEdit);
    setTabOrder(NsrmcEdit, CwbblxLCB);
    setTabOrder(CwbblxLCB, RzBmpButton1);
    setTabOrder(RzBmpButton1, RzBmpButton2);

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
    Timer1->start();
}

void TFrmNsrxx::RzBmpButton1Click()
{
    RzBmpButton1->setEnabled(false);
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
            RzBmpButton1->setEnabled(true);
            SetModalResult(TModalResult::Ok);
            return;
        }
        // A failed save stays until the next message replaces it.
        Timer1->stop();
        MsgEdit->setText(QString::fromStdString(saved).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
    RzBmpButton1->setEnabled(true);
}

void TFrmNsrxx::RzBmpButton2Click()
{
    SetModalResult(TModalResult::Cancel);
}

void TFrmNsrxx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Without a taxpayer the program cannot go on: cancelling ends it.
        const bool first = !buffer_.NsrxxData.Active() || buffer_.NsrxxData.RecordCount() == 0;
        if (!first || AskQuestion("还没有录入纳税人信息，程序将退出。确定退出吗？", 2) == 1)
            RzBmpButton2Click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !RzBmpButton2->hasFocus()) {
        RzBmpButton1Click();
        return;
    }
    TNoneFrm::keyPressEvent(event);
}
