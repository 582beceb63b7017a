#include "TahomaMissing.h"

#include "dialogs/Advert.h"

#include <QDialog>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray Resource(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Advert : public testing::Test {
protected:
    void Open(std::unique_ptr<TForm2> form) {
        Form = std::move(form);
        Form->SetPageOpener([this](const QUrl& url) { Opened.push_back(url); });
        Form->show();
    }
    template <class T> T* Control(const char* name) const {
        auto* control = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The controls that open the product page, in the order clicked by the tests.
    std::vector<QWidget*> PageControls() const {
        return {Control<QLabel>("Image2"), Control<QLabel>("LinkLabel11"), Control<QPushButton>("Button2")};
    }

    // The places were made for Tahoma; every text shows whole in its box in the face that draws it.
    void ExpectTextsFit() const {
        for (const char* name : {"Label1", "LinkLabel11"}) {
            const auto* label = Control<QLabel>(name);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
            EXPECT_LE(label->fontMetrics().height(), label->height()) << name;
        }
        const auto* memo = Control<QPlainTextEdit>("Memo1");
        const QStringList lines = memo->toPlainText().split('\n');
        const qreal margin = memo->document()->documentMargin();
        for (const QString& line : lines)
            EXPECT_LE(memo->fontMetrics().horizontalAdvance(line), memo->width() - 2 * margin)
                << line.toStdString();
        EXPECT_EQ(memo->document()->lineCount(), lines.size()); // nothing wraps
        EXPECT_LE(lines.size() * memo->fontMetrics().lineSpacing() + 2 * margin, memo->height());
        EXPECT_LE(lines.size() * memo->fontMetrics().height() + 2 * margin, memo->height());
    }

    std::unique_ptr<TForm2> Form;
    std::vector<QUrl> Opened;
};

TEST_F(Advert, FormIsAWhiteBorderlessTopmostWindowCentredOnTheScreen) {
    Open(std::make_unique<TForm2>());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Pirox ISP Programmers"));
    EXPECT_TRUE(Form->isWindow());
    EXPECT_TRUE(Form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Form->size(), QSize(455, 399));
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    EXPECT_EQ(Form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(Form->autoFillBackground());
    EXPECT_EQ(Form->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(QFontInfo(Form->font()).family(), QStringLiteral("Tahoma")); // the face the program brings
    EXPECT_EQ(Form->font().pixelSize(), 11);
    EXPECT_EQ(Form->geometry().center(), Form->screen()->availableGeometry().center());
}

TEST_F(Advert, ControlsHaveTheirPlacesTextsAndFonts) {
    Open(std::make_unique<TForm2>());
    const struct {
        const char* name;
        QRect place;
        const char* text; // nullptr for the pictures and the memo
        int pixels;
        bool bold;
    } cases[] = {
        {"Image1", {25, 8, 313, 65}, nullptr, 11, false},
        {"Label1", {25, 104, 208, 19}, "Why not upgrade to USB?", 16, true},
        {"Memo1", {48, 144, 185, 193}, nullptr, 12, true},
        {"Image2", {239, 88, 217, 249}, nullptr, 11, false},
        {"LinkLabel11", {48, 343, 120, 16}, "See Halvex-U online", 13, false},
        {"Button2", {260, 343, 75, 25}, "Halvex-U", 11, false},
        {"Button1", {341, 343, 75, 25}, "Continue", 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* control = Control<QWidget>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.place);
        EXPECT_EQ(control->font().pixelSize(), c.pixels);
        EXPECT_EQ(control->font().bold(), c.bold);
        if (!c.text) continue;
        const QString text = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                            : qobject_cast<QPushButton*>(control)->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }

    auto* link = Control<QLabel>("LinkLabel11");
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    auto* memo = Control<QPlainTextEdit>("Memo1");
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Same easy to use interface\n\nMuch, much faster\n\n"
                                                  "Auto ISP speed setting\n\nDevice Signature match\n\n"
                                                  "Windows 7 support\n\n64-bit Windows  support\n\n"
                                                  "Future Proof"));
}

// The places were made for Tahoma; the face the program brings for it keeps every text whole in its
// box at the form's pixel sizes.
TEST_F(Advert, TextsFitTheirPlacesInTheFaceThatStandsInForTahoma) {
    Open(std::make_unique<TForm2>());
    ExpectTextsFit();
}

// Without Tahoma's files another face draws the advert, and each text is sized to its box in it:
// condensed where the face is wider, smaller where it is taller.
TEST_F(Advert, TextsFitTheirPlacesInEachFaceThatStandsInWhenTahomaIsMissing) {
    for (const char* face : {SansFace, "DejaVu Serif", MonoFace}) {
        SCOPED_TRACE(face);
        const TTahomaMissing missing(face);
        Open(std::make_unique<TForm2>());
        EXPECT_EQ(QFontInfo(Control<QLabel>("Label1")->font()).family(), QString::fromLatin1(face));
        ExpectTextsFit();
    }
}

// The selling points are there to read, not to edit.
TEST_F(Advert, SellingPointsAreReadOnly) {
    Open(std::make_unique<TForm2>());
    auto* memo = Control<QPlainTextEdit>("Memo1");
    const QString text = memo->toPlainText();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(memo->textInteractionFlags() & Qt::TextEditable);
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(memo->toPlainText(), text);
}

TEST_F(Advert, PicturesShowAtTheirNaturalSizeFromTheTopLeft) {
    Open(std::make_unique<TForm2>());
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"Image1", {310, 62}}, {"Image2", {255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* picture = Control<QLabel>(c.name);
        EXPECT_EQ(picture->pixmap().size(), c.size);
        EXPECT_EQ(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
        EXPECT_FALSE(picture->hasScaledContents());
    }
}

TEST_F(Advert, PhotoLinkAndButtonOpenTheProductPageAndTheFormStays) {
    Open(std::make_unique<TForm2>());
    for (auto* control : PageControls())
        QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_EQ(Opened.size(), 3u);
    for (const auto& url : Opened)
        EXPECT_EQ(url, QUrl(QString::fromLatin1(ProductPageUrl)));
    EXPECT_EQ(Opened.front().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(Form->isVisible());

    QTest::mouseClick(Control<QLabel>("Image2"), Qt::RightButton);
    QTest::mouseClick(Control<QLabel>("Image1"), Qt::LeftButton);
    QTest::mouseClick(Control<QLabel>("Label1"), Qt::LeftButton);
    EXPECT_EQ(Opened.size(), 3u);
}

TEST_F(Advert, ContinueHidesTheFormAndKeepsItAllocated) {
    Open(std::make_unique<TForm2>());
    QPointer<TForm2> watch(Form.get());
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watch.isNull());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Opened.empty());
}

// Each picture stands alone: a bad one is left out, the other still shows and the form works.
TEST_F(Advert, BadPicturesLeaveTheFormUsableWithoutThem) {
    const QByteArray banner = Resource(":/advert/advert_banner.jpg");
    const QByteArray photo = Resource(":/advert/advert_photo.jpg");
    ASSERT_FALSE(banner.isEmpty());
    ASSERT_FALSE(photo.isEmpty());
    const struct {
        const char* name;
        QByteArray banner, photo;
        bool bannerShown, photoShown;
    } cases[] = {
        {"both garbage", "not a picture", QByteArray(), false, false},
        {"photo truncated", banner, photo.left(photo.size() / 2), true, false},
        {"banner truncated", banner.left(banner.size() - 2), photo, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened.clear();
        Open(std::make_unique<TForm2>(c.banner, c.photo));
        EXPECT_EQ(Control<QLabel>("Image1")->pixmap().isNull(), !c.bannerShown);
        EXPECT_EQ(Control<QLabel>("Image2")->pixmap().isNull(), !c.photoShown);
        EXPECT_EQ(Control<QLabel>("Label1")->text(), QStringLiteral("Why not upgrade to USB?"));
        for (auto* control : PageControls())
            QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(Opened.size(), 3u);
        QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
        EXPECT_FALSE(Form->isVisible());
    }
}

} // namespace

// A box asked while the advert is up, such as the error of a port that fails at start-up, is never
// hidden under it: the advert stays on top only while no box or dialog is open.
TEST_F(Advert, GivesUpStayingOnTopWhileABoxIsOpen) {
    Open(std::make_unique<TForm2>());
    const auto onTop = [this] {
        EXPECT_EQ(Form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
                  Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        return Form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(onTop());
    QMessageBox error(QMessageBox::Critical, "Halvex", "Parallel Port unavailable or port in use!");
    error.show();
    EXPECT_FALSE(onTop());
    QDialog dialog;
    dialog.show();
    error.accept();
    EXPECT_FALSE(onTop()); // the dialog is still open
    dialog.hide();
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(Form->isVisible()); // told to the window system without hiding the form

    // Once Continue has hidden it, nothing changes it any more.
    Form->Button1Click();
    dialog.show();
    EXPECT_TRUE(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog.hide();
}
