// TLookupComboBox: a fixed drop-down list of keyed rows. The list shows a
// key column and a text column without header; the box shows the text.
// With ClearOnDelete the Delete key clears the choice.
#pragma once

#include <QComboBox>

#include <string>
#include <utility>
#include <vector>

class TLookupComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TLookupComboBox(QWidget* parent = nullptr);

    // Rows of (key, text); the choice is cleared.
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows);
    void SetColumnWidths(int keyWidth, int textWidth);
    void SetClearOnDelete(bool on) { clearOnDelete_ = on; }

    // The chosen row's key; empty when nothing is chosen.
    std::string KeyValue() const;
    // Chooses the row with this key (or this text); false, and no choice, when none.
    bool SetKeyValue(const std::string& key);
    bool SetTextValue(const std::string& text);

signals:
    // The user (or the program) chose another row.
    void keyChanged(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool clearOnDelete_ = false;
};
