#pragma once
// A list whose entries each carry a check mark the user can toggle. It asks for the width of its
// widest entry, so that no entry is cut behind a scroll bar.

#include <QListWidget>

#include <string>
#include <string_view>

class TCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    // Appends an unchecked entry; its index.
    int Add(const std::string& text);
    int Count() const { return count(); }
    std::string Text(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    // The first entry whose text equals text ignoring ASCII case; -1 when none.
    int IndexOf(std::string_view text) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The frame, the widest entry and room for a vertical scroll bar.
    int EntriesWidth() const;
};
