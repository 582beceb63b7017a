#pragma once
// The configuration picker: lists the configurations kept as registry subkeys under one or more keys
// of the current user, and gives back the one picked (load mode) or a typed name (save mode). A listed
// configuration can be deleted with everything below it.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

class TLoadConfigForm : public QDialog {
    Q_OBJECT

public:
    // Runs a handler of the form's own buttons so that its failure is reported, not thrown into Qt.
    using TGuard = std::function<void(const std::function<void()>&)>;

    static constexpr std::uint8_t LoadMode = 0;
    static constexpr std::uint8_t SaveMode = 1;

    explicit TLoadConfigForm(TGuard guard, QWidget* parent = nullptr);

    // Shows the form modally over `keys` (paths under the user's root, each ending in "\"). On OK,
    // `name` becomes the picked line's full path in load mode, the typed name in save mode, and the
    // result is true; otherwise `name` stays as it is.
    bool Execute(std::string& name, const std::vector<std::string>& keys, std::uint8_t mode);
    // Appends the subkeys of `key`, in the registry's order; a missing key lists nothing.
    void AddSections(const std::string& key);

    QListWidget* lbselect;
    QLineEdit* Edit1;
    QPushButton* Delete;
    QPushButton* bCancel;
    QPushButton* bOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TLine {
        std::string Key;
        std::string Name;
    };

    void ListKeys();
    bool aOKUpdate() const;
    bool adeleteUpdate() const;
    void UpdateActions();
    void adeleteExecute();
    void lbselectClick();
    void lbselectDblClick();
    int SelectedLine() const;

    TGuard Guard;
    std::uint8_t FMode = LoadMode;
    std::string FLastKey;
    std::vector<std::string> FKeys;
    std::vector<TLine> FPaths; // one per line of lbselect, at the same index
};
