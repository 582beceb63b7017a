#include "dialogs/SerialNumbers.h"

#include "dialogs/HexEdit.h"
#include "dialogs/HexWindow.h"
#include "dialogs/QtText.h"
#include "dialogs/SerialBytes.h"
#include "model/Exceptions.h"
#include "model/MemoryImage.h"
#include "model/SettingsStore.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr const char* NotValid = "Location is not valid! - Please enter another";
constexpr const char* WaitForOperation =
    "Serial numbers can be changed when the running operation has finished";
constexpr const char* ConfigSection = "CONFIG";

constexpr const char* ModeItems[] = {"Disabled", "Store in Flash", "Store in EEPROM"};
constexpr const char* SizeItems[] = {"2 Byte", "3 Byte", "4 Byte"};
struct TBaseItem {
    const char* Caption;
    TEditBase Base;
};
constexpr TBaseItem BaseItems[] = {
    {"Binary", ebBin}, {"Decimal", ebDec}, {"Hexadecimal", ebHex}, {"Octal", ebOct}};
constexpr int HexadecimalItem = 2;

// A radio group: a titled box of buttons whose ids are their item numbers, laid out in `columns`.
QGroupBox* RadioGroup(const char* name, const char* caption, const char* const* items, int count, int columns,
                      QButtonGroup* group, QWidget* parent) {
    auto* box = new QGroupBox(ToQ(caption), parent);
    box->setObjectName(name);
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(ToQ(items[i]), box);
        group->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    return box;
}

THexEdit* NumberEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new THexEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(ToQ(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A project value as an item of a three-item group.
int ItemOf(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 2));
}

} // namespace

TSerialNum::TSerialNum(THexWindow* flashViewer, THexWindow* eepromViewer,
                       std::function<void(const std::string&)> inform, std::function<bool()> operationRunning,
                       QWidget* parent)
    : QDialog(parent), rgSerialNumMode(new QButtonGroup(this)), rgSerialNumSize(new QButtonGroup(this)),
      RadioGroup1(new QButtonGroup(this)), FlashViewer(flashViewer), EEPROMViewer(eepromViewer),
      Inform(std::move(inform)), OperationRunning(std::move(operationRunning)) {
    setObjectName("SerialNum");
    setWindowTitle(ToQ("Serial Number Generation"));

    QGroupBox* modeBox =
        RadioGroup("rgSerialNumMode", "Serial Numbering", ModeItems, 3, 1, rgSerialNumMode, this);
    SizeBox = RadioGroup("rgSerialNumSize", "Serial Number Size", SizeItems, 3, 1, rgSerialNumSize, this);
    std::vector<const char*> bases;
    for (const TBaseItem& item : BaseItems)
        bases.push_back(item.Caption);
    QGroupBox* baseBox = RadioGroup("RadioGroup1", "Serial Number Base", bases.data(),
                                    static_cast<int>(bases.size()), 4, RadioGroup1, this);

    Label1 = new QLabel(ToQ("Current Serial Number:"), this);
    Label1->setObjectName("Label1");
    heCurrentSerial = NumberEdit("heCurrentSerial", 8, this);
    Label2 = new QLabel(ToQ("Location:"), this);
    Label2->setObjectName("Label2");
    heSerialLocation = NumberEdit("heSerialLocation", 6, this);
    Label1->setBuddy(heCurrentSerial);
    Label2->setBuddy(heSerialLocation);

    Button2 = Button("Button2", "OK", this);
    Button1 = Button("Button1", "Cancel", this);
    Button3 = Button("Button3", "Clear", this);

    auto* numbers = new QGridLayout;
    numbers->addWidget(Label1, 0, 0);
    numbers->addWidget(heCurrentSerial, 0, 1);
    numbers->addWidget(Label2, 1, 0);
    numbers->addWidget(heSerialLocation, 1, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(modeBox);
    groups->addWidget(SizeBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(numbers);
    layout->addWidget(baseBox);
    layout->addLayout(buttons);

    rgSerialNumMode->button(sm_Disabled)->setChecked(true);
    rgSerialNumSize->button(0)->setChecked(true);
    RadioGroup1->button(HexadecimalItem)->setChecked(true);
    FormShow();

    connect(rgSerialNumMode, &QButtonGroup::idClicked, this, [this] { rgSerialNumModeClick(); });
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (UserMayChange()) Button2Click();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (UserMayChange()) Button1Click();
    });
    connect(Button3, &QPushButton::clicked, this, [this] {
        if (UserMayChange()) Button3Click();
    });
}

bool TSerialNum::Button2Click() {
    const TSerialMode mode = Mode();
    if (mode != sm_Disabled) {
        THexWindow* viewer = ViewerOf(mode);
        THexList* buffer = viewer ? viewer->GetData() : nullptr;
        // The whole serial must fit: a refused one leaves the image exactly as it was.
        if (!buffer || !SerialFits(buffer->Size(), SerialLocation(), SerialWidth(SizeItem()))) {
            Inform(NotValid);
            return false;
        }
        WriteSerial(*buffer);
    }
    hide();
    return true;
}

void TSerialNum::Button1Click() {
    Button3Click();
    hide();
}

void TSerialNum::Button3Click() {
    rgSerialNumMode->button(sm_Disabled)->setChecked(true);
    rgSerialNumModeClick();
    heCurrentSerial->setText("0");
    heSerialLocation->setText("0");
}

void TSerialNum::WriteSerial(THexList& buffer) {
    const int width = SerialWidth(SizeItem());
    const std::uint32_t location = SerialLocation();
    if (!SerialFits(buffer.Size(), location, width)) throw EISPException(NotValid, "", "");
    const std::vector<std::uint8_t> bytes = SerialBytes(CurrentSerial(), width);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        buffer.SetValue(location + static_cast<std::uint32_t>(i), bytes[i]);
    for (THexWindow* viewer : {FlashViewer, EEPROMViewer})
        if (viewer) viewer->update();
}

std::uint32_t TSerialNum::CurrentSerial() const {
    return heCurrentSerial->GetValue();
}

void TSerialNum::SetCurrentSerial(std::uint32_t value) {
    heCurrentSerial->SetValue(value);
}

std::uint32_t TSerialNum::SerialLocation() const {
    return heSerialLocation->GetValue();
}

void TSerialNum::SetSerialLocation(std::uint32_t value) {
    heSerialLocation->SetValue(value);
}

TSerialMode TSerialNum::Mode() const {
    return static_cast<TSerialMode>(rgSerialNumMode->checkedId());
}

void TSerialNum::SetMode(int item) {
    rgSerialNumMode->button(ItemOf(item))->setChecked(true);
    rgSerialNumModeClick();
}

int TSerialNum::SizeItem() const {
    return rgSerialNumSize->checkedId();
}

void TSerialNum::SetSizeItem(int item) {
    rgSerialNumSize->button(ItemOf(item))->setChecked(true);
}

// The serial is kept as the signed 32-bit number of its bit pattern, so 80000000h and above are
// stored negative and come back as the same pattern.
void TSerialNum::SaveSettings(TISPSettings& store) const {
    store.WriteValue(ConfigSection, "SERIALNUMBER", static_cast<std::int32_t>(CurrentSerial()), ProjectGroup);
    store.WriteValue(ConfigSection, "SERIALLOC", SerialLocation(), ProjectGroup);
    store.WriteValue(ConfigSection, "SERIALMODE", static_cast<int>(Mode()), ProjectGroup);
    store.WriteValue(ConfigSection, "SERIALSIZE", SizeItem(), ProjectGroup);
}

// A number that is no 32-bit value reads as the default 0; a negative location as 0.
void TSerialNum::LoadSettings(const TISPSettings& store) {
    const std::int64_t serial = store.ReadInteger(ConfigSection, "SERIALNUMBER", 0);
    const bool serialFits = serial >= std::numeric_limits<std::int32_t>::min() &&
                            serial <= std::numeric_limits<std::uint32_t>::max();
    SetCurrentSerial(serialFits ? static_cast<std::uint32_t>(serial) : 0);
    const std::int64_t location = store.ReadInteger(ConfigSection, "SERIALLOC", 0);
    const bool locationFits = location >= 0 && location <= std::numeric_limits<std::uint32_t>::max();
    SetSerialLocation(locationFits ? static_cast<std::uint32_t>(location) : 0);
    SetMode(ItemOf(store.ReadInteger(ConfigSection, "SERIALMODE", 0)));
    SetSizeItem(ItemOf(store.ReadInteger(ConfigSection, "SERIALSIZE", 0)));
}

void TSerialNum::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Enter that reaches the form is OK. A focused button takes Enter itself; in an edit it does nothing.
void TSerialNum::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!qobject_cast<THexEdit*>(focusWidget()) && UserMayChange()) Button2Click();
}

void TSerialNum::rgSerialNumModeClick() {
    const bool on = Mode() != sm_Disabled;
    for (QWidget* control :
         {static_cast<QWidget*>(SizeBox), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(heCurrentSerial), static_cast<QWidget*>(heSerialLocation)})
        control->setEnabled(on);
}

void TSerialNum::RadioGroup1Click() {
    heCurrentSerial->SetNumBase(BaseItems[RadioGroup1->checkedId()].Base);
}

void TSerialNum::FormShow() {
    rgSerialNumModeClick();
}

// The auto-program run writes through Button2Click itself; only the user waits.
bool TSerialNum::UserMayChange() const {
    if (!OperationRunning || !OperationRunning()) return true;
    Inform(WaitForOperation);
    return false;
}

THexWindow* TSerialNum::ViewerOf(TSerialMode mode) const {
    return mode == sm_EEPROM ? EEPROMViewer : FlashViewer;
}
