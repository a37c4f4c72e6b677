// The program's message boxes: information and questions captioned "提示",
// errors "错误", an exception that escapes start-up "异常".
//
// Tests (and the screenshot tool) replace the boxes by a handler that sees
// each box and answers it.
#pragma once

#include <QString>

#include <functional>
#include <string>

enum class TMessageKind { Info, Error, Question, Exception };

struct TMessage {
    TMessageKind Kind;
    QString Caption;
    QString Text;
    int DefaultButton;  // questions: 1 是, 2 否
};

// Answers 1 (是 / OK) or 2 (否). Set an empty handler to show real boxes again.
using TMessageHandler = std::function<int(const TMessage&)>;
void SetMessageHandler(TMessageHandler handler);

void ShowInfo(const std::string& text);
void ShowError(const std::string& text);
void ShowException(const std::string& text);
// 1 when the user chose 是, 2 for 否; 否 is the default button when defaultButton is 2.
int AskQuestion(const std::string& text, int defaultButton = 1);

// Windows texts use "\r\n"; Qt's labels want "\n".
QString MessageText(const std::string& text);
