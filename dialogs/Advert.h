#pragma once
// The start-up advert for the maker's USB programmer. The main window creates it once at start-up
// and shows it without waiting; it stays above the other windows until Continue hides it, and is
// never shown again. While a box or dialog of the program is open it is an ordinary window, so that
// the box is never hidden under it. Its two pictures ship as JPEG data; one that does not decode is
// left out and the form works without it.

#include <QByteArray>
#include <QWidget>

#include <functional>

class QEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

// The maker's page about the USB programmer.
inline constexpr char ProductPageUrl[] = "https://www.example.com/halvex-u/";

class TForm2 : public QWidget {
    Q_OBJECT

public:
    // With the pictures shipped in the program. A parent only ties the form's lifetime to it; the
    // form is always a window of its own.
    explicit TForm2(QWidget* parent = nullptr);
    // With the given JPEG data in place of the shipped pictures.
    TForm2(const QByteArray& banner, const QByteArray& photo, QWidget* parent = nullptr);

    // Opens a web page in the desktop's browser; tests put their own in its place.
    using TPageOpener = std::function<void(const QUrl&)>;
    void SetPageOpener(TPageOpener opener) { OpenPage = std::move(opener); }

    // Continue: hides the form, which stays allocated.
    void Button1Click();
    // The photo, the link and the "Halvex-U" button: the product page; failures go unreported.
    void LinkLabel11Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void KeepOnTop(bool on);

    QLabel* Image1;
    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QLabel* Image2;
    QLabel* LinkLabel11;
    QPushButton* Button2;
    QPushButton* Button1;
    TPageOpener OpenPage;
};
