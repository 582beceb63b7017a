// The compiled-in devices. Three tables, each in device order: the devices, their live options (the
// one option per device with a non-empty kind mask) and the first options whose mask is empty, which
// only give a device its default delays.

#include "model/ChoiceLists.h"
#include "model/Device.h"

#include <algorithm>
#include <iterator>

namespace {

using enum TFuseFormClass;

// A choice text of the fuse page, or none.
using TText = const char* const*;
constexpr TText NoText = nullptr;

struct TDeviceRow {
    const char* Name;
    const char* Signatures[2]; // the second may be absent
    std::int32_t FlashSize;
    std::int32_t EEPROMSize;
    std::int32_t FlashPageSize;  // 0: not set
    std::int32_t EEPROMPageSize; // 0: not set
    std::int32_t CalibrationBytes;
    ProgrammerKind Kinds;
    TFuseFormClass Page;
    TText BootSize;
    TText Clock;
    TText BOD;
};

// Write and read instruction of one byte.
struct TTemplates {
    const char* Write;
    const char* Read;
};

constexpr TTemplates NoTpl{nullptr, nullptr};
constexpr TTemplates L1{"ACA0XX??", "5000XX??"};
constexpr TTemplates L2{"AC??XXXX", "58XXXX??"};
constexpr TTemplates L3{"AC??XXXX", "50XXXX??"};
// ATmega406 alone: it has no serial programming, so no data sheet rules on its lock write.
constexpr TTemplates K1{"ACFFXX??", "5800XX??"};
constexpr TTemplates K2{"ACE0XX??", "5800XX??"};
constexpr TTemplates K3{"AC??XXXX", "58XXXX??"};
constexpr TTemplates ExtTpl{"ACA4XX??", "5008XX??"};
constexpr TTemplates HighTpl{"ACA8XX??", "5808XX??"};

// Write layout, read layout (Same: as written) and factory value; NoFuse: the option lacks the byte.
struct TFuseRow {
    const char* WriteLayout;
    const char* ReadLayout;
    const char* Default;
};

constexpr const char* Same = nullptr;
constexpr TFuseRow NoFuse{nullptr, nullptr, nullptr};

struct TNoPoll {
    int Count;
    std::uint8_t Values[3];
};

constexpr TNoPoll npNone{0, {}};
constexpr TNoPoll npFF{1, {0xFF}};
constexpr TNoPoll np7F80{2, {0x7F, 0x80}};
constexpr TNoPoll np7F80FF{3, {0x7F, 0x80, 0xFF}};

struct TOptionRow {
    const char* Name;
    ProgrammerKind KindMask;
    std::uint32_t Features;
    std::uint8_t EraseDelay;
    std::uint8_t FlashDelay;
    std::uint8_t EEPROMDelay;
    TTemplates LowTpl;
    TTemplates LockTpl;
    TFuseRow Low;
    TFuseRow Lock;
    TFuseRow Ext;
    TFuseRow High;
    TNoPoll NoPoll;
};

struct TFirstOptionRow {
    const char* Name;
    std::uint8_t EraseDelay;
    std::uint8_t FlashDelay;
    std::uint8_t EEPROMDelay;
};

// clang-format off
constexpr TDeviceRow Devices[] = {
//   name             signatures            flash  EEPROM fpage epage cal kinds fuse page boot   clock  BOD
    {"ATtiny12",     {"1E9005"},            1024,   64,   0, 0, 1, 0x56, Tftiny1011,   NoText, &C1,   NoText},
    {"ATtiny15",     {"1E9006"},            1024,   64,   0, 0, 1, 0x56, Tftiny1011,   NoText, &C2,   NoText},
    {"ATtiny22",     {"1E9106", "1E9103"},  2048,  128,   0, 0, 0, 0x56, Tf8535tiny22, NoText, NoText, NoText},
    {"ATtiny26",     {"1E9109"},            2048,  128,  32, 1, 4, 0x46, Tatmega128f,  NoText, &C3,   NoText},
    {"ATtiny28",     {"1E9107"},            2048,    0,   0, 0, 1, 0x00, Tftiny1011,   NoText, NoText, NoText},
    {"AT90S1200",    {"1E9001"},            1024,   64,   0, 0, 0, 0x1E, TBaseFuseForm, NoText, NoText, NoText},
    {"AT90S2313",    {"1E9101"},            2048,  128,   0, 0, 0, 0x1E, TBaseFuseForm, NoText, NoText, NoText},
    {"AT90S2323",    {"1E9102"},            2048,  128,   0, 0, 0, 0x16, Tf8535tiny22, NoText, NoText, NoText},
    {"AT90S2343",    {"1E9103"},            2048,  128,   0, 0, 0, 0x16, Tf8535tiny22, NoText, NoText, NoText},
    {"AT90S2333",    {"1E9105"},            2048,  128,   0, 0, 0, 0x14, Tftiny2,      NoText, &C4,   NoText},
    {"AT90S4433",    {"1E9203"},            4096,  256,   0, 0, 0, 0x16, Tftiny2,      NoText, &C4,   NoText},
    {"AT90S4414",    {"1E9201"},            4096,  256,   0, 0, 0, 0x1E, TBaseFuseForm, NoText, NoText, NoText},
    {"AT90S8535",    {"1E9303"},            8192,  512,   0, 0, 0, 0x5E, Tf8535tiny22, NoText, NoText, NoText},
    {"AT90S8515",    {"1E9301"},            8192,  512,   0, 0, 0, 0x5E, TBaseFuseForm, NoText, NoText, NoText},
    {"ATmega8",      {"1E9307"},            8192,  512,  64, 1, 4, 0x46, Tatmega128f,  &B1,    &C5,   NoText},
    {"ATmega8515",   {"1E9306"},            8192,  512,  64, 0, 4, 0x46, Tatmega128f,  &B1,    &C5,   NoText},
    {"ATmega8535",   {"1E9308"},            8192,  512,  64, 0, 4, 0x46, Tatmega128f,  &B1,    &C5,   NoText},
    {"ATmega32",     {"1E9502"},           32768, 1024, 128, 1, 4, 0x47, Tatmega128f,  &B2,    &C6,   NoText},
    {"ATmega16",     {"1E9403"},           16384,  512, 128, 1, 4, 0x47, Tatmega128f,  NoText, &C5,   NoText},
    {"ATmega103",    {"1E9701", "1E0101"}, 131072, 4096, 256, 0, 0, 0x56, Tfmega103,    NoText, NoText, NoText},
    {"ATmega323",    {"1E9501"},           32768, 1024, 128, 0, 1, 0x56, Tfmega83163,  &B2,    &C7,   NoText},
    {"ATmega64",     {"1E9602"},           65536, 2048, 256, 1, 4, 0x47, Tatmega128f,  &B3,    &C5,   NoText},
    {"ATmega128",    {"1E9702"},          131072, 4096, 256, 1, 4, 0x47, Tatmega128f,  &B3,    &C5,   NoText},
    {"ATmega161",    {"1E9401"},           16384,  512, 128, 0, 1, 0x56, Tfmega83163,  NoText, &C8,   NoText},
    {"ATmega163",    {"1E9402"},           16384,  512, 128, 0, 1, 0x46, Tfmega83163,  &B4,    &C9,   NoText},
    {"ATmega162",    {"1E9404"},           16384,  512, 128, 4, 1, 0x57, Tatmega128f,  &B4,    &C10,  &D1},
    {"ATmega169",    {"1E9405"},           16384,  512, 128, 4, 1, 0x57, Tatmega128f,  &B4,    &C11,  &D2},
    {"ATtiny13",     {"1E9007"},            1024,   64,  32, 4, 1, 0x56, Tatmega128f,  NoText, &C12,  &D3},
    {"ATtiny2313",   {"1E910A"},            2048,  128,  32, 4, 2, 0x56, Tatmega128f,  NoText, &C13,  &D2},
    {"ATtiny4313",   {"1E920D"},            4096,  256,  64, 4, 2, 0x56, Tatmega128f,  NoText, &C14,  &D2},
    {"ATmega165",    {"1E9407", "1E9410"}, 16384,  512, 128, 4, 1, 0x57, Tatmega128f,  &B4,    &C15,  &D2},
    {"ATmega325",    {"1E9505"},           32768, 1024, 128, 4, 1, 0x57, Tatmega128f,  &B5,    &C15,  &D2},
    {"ATmega3250",   {"1E9506"},           32768, 1024, 128, 4, 1, 0x57, Tatmega128f,  &B5,    &C15,  &D2},
    {"ATmega645",    {"1E9605"},           65536, 2048, 256, 8, 1, 0x57, Tatmega128f,  &B3,    &C15,  &D2},
    {"ATmega6450",   {"1E9606"},           65536, 2048, 256, 8, 1, 0x57, Tatmega128f,  &B3,    &C15,  &D2},
    {"AT90CAN128",   {"1E9781"},          131072, 4096, 256, 8, 1, 0x57, Tatmega128f,  &B3,    &C16,  &D4},
    {"MIRVELM162",   {"1E9404"},           16384,  512, 128, 4, 1, 0x56, Tatmega128f,  &B4,    &C10,  &D1},
    {"MIRVEL8515",   {"1E9301"},            8192,  512,   0, 0, 0, 0x1E, TBaseFuseForm, NoText, NoText, NoText},
    {"ATmega329",    {"1E9503"},           32768, 1024, 128, 4, 1, 0x47, Tatmega128f,  &B5,    &C17,  &D2},
    {"ATmega3290",   {"1E9504"},           32768, 1024, 128, 4, 1, 0x47, Tatmega128f,  &B5,    &C17,  &D2},
    {"ATmega649",    {"1E9603"},           65536, 2048, 256, 8, 1, 0x47, Tatmega128f,  &B5,    &C17,  &D2},
    {"ATmega6490",   {"1E9604"},           65536, 2048, 256, 8, 1, 0x47, Tatmega128f,  &B5,    &C17,  &D2},
    {"ATmega640",    {"1E9608"},           65536, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
    {"ATmega1280",   {"1E9703"},          131072, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
    {"ATmega1281",   {"1E9704"},          131072, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
    {"ATmega2560",   {"1E9801"},          262144, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
    {"ATmega2561",   {"1E9802"},          262144, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
    {"ATtiny25",     {"1E9108"},            2048,  128,  32, 4, 1, 0x46, Tatmega128f,  NoText, &C19,  &D2},
    {"ATtiny45",     {"1E9206"},            4096,  256,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C19,  &D2},
    {"ATtiny85",     {"1E930B"},            8192,  512,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C19,  &D2},
    {"AT90PWM2/3",   {"1E9381"},            8192,  512,  64, 4, 1, 0x46, Tatmega128f,  &B1,    &C20,  &D5},
    {"ATmega164p",   {"1E940A"},           16384,  512, 128, 4, 1, 0x47, Tatmega128f,  &B4,    &C21,  &D2},
    {"ATmega324p",   {"1E9508"},           32768, 1024, 128, 4, 1, 0x47, Tatmega128f,  &B5,    &C21,  &D2},
    {"ATmega324pa",  {"1E9511"},           32768, 1024, 128, 4, 1, 0x47, Tatmega128f,  &B5,    &C21,  &D2},
    {"ATmega644",    {"1E9609"},           65536, 2048, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C21,  &D2},
    {"ATmega644p",   {"1E960A"},           65536, 2048, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C21,  &D2},
    {"ATmega406",    {"1E9507"},           40960,  512, 256, 0, 1, 0x01, Tatmega128f,  &B6,    &C22,  NoText},
    {"ATtiny24",     {"1E910B"},            2048,  128,  32, 4, 1, 0x46, Tatmega128f,  NoText, &C23,  &D6},
    {"ATtiny44",     {"1E9207"},            4096,  256,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C23,  &D6},
    {"ATtiny84",     {"1E930C"},            8192,  512,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C24,  &D6},
    {"AT90CAN32",    {"1E9581"},           32768, 1024, 256, 8, 1, 0x57, Tatmega128f,  &B3,    &C16,  &D4},
    {"AT90CAN64",    {"1E9681"},           65536, 2048, 256, 8, 1, 0x57, Tatmega128f,  &B3,    &C16,  &D4},
    {"AT90PWM316",   {"1E9483"},           16384,  512, 128, 4, 1, 0x46, Tatmega128f,  &B5,    &C20,  &D5},
    {"ATtiny261",    {"1E910C"},            2048,  128,  32, 4, 1, 0x46, Tatmega128f,  NoText, &C25,  &D2},
    {"ATtiny461",    {"1E9208"},            4096,  256,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C25,  &D2},
    {"ATtiny861",    {"1E930D"},            8192,  512,  64, 4, 1, 0x46, Tatmega128f,  NoText, &C25,  &D2},
    {"AT90USB646",   {"1E9682"},           65536, 2048, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C26,  &D7},
    {"AT90USB1286",  {"1E9782"},          131072, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C27,  &D7},
    {"AT90USB82",    {"1E9382"},            8192,  512, 128, 4, 1, 0x47, Tatmega128f,  &B3,    &C27,  &D8},
    {"AT90USB162",   {"1E9482"},           16384,  512, 128, 4, 1, 0x47, Tatmega128f,  &B3,    &C27,  &D8},
    {"ATmega48",     {"1E920A", "1E9205"},   4096,  256,  64, 4, 1, 0x56, Tatmega128f,  NoText, &C28,  &D2},
    {"ATmega88",     {"1E930F", "1E930A"},   8192,  512,  64, 4, 1, 0x56, Tatmega128f,  &B1,    &C28,  &D2},
    {"ATmega168",    {"1E940B", "1E9406"},  16384,  512, 128, 4, 1, 0x56, Tatmega128f,  &B4,    &C28,  &D2},
    {"ATmega328",    {"1E950F", "1E9514"},  32768, 1024, 128, 4, 1, 0x56, Tatmega128f,  &B5,    &C28,  &D2},
    {"ATmega1284p",  {"1E9705"},          131072, 4096, 256, 8, 1, 0x47, Tatmega128f,  &B3,    &C18,  &D2},
};

// ATtiny28 has no live option. The ATtiny12 and ATtiny15 read their lock bits ("Read Lock Bits 0101 1000
// xxxx xxxx xxxx xxxx xxxx x21x", 1006D Table 25, 1187 Table 26) and poll every value but $FF ("reading
// the address location being programmed will give the value $FF"); the ATtiny12 waits 20 ms after an
// EEPROM byte polling cannot see, and so do the AT90S2323, AT90S2343, AT90S2333, AT90S4433, AT90S8535
// and ATtiny22, whose EEPROM reads 00h while a byte is under way. The AT90S8515 waits as the AT90S4414
// of its data sheet (0841) does.
constexpr TOptionRow LiveOptions[] = {
//   name             mask  features   E   F   EE  low   lock low fuse · lock byte · extended fuse · high fuse           no-poll
    {"ATtiny12",     0x56, 0x2000FF,  50,  5,  20, L1,   K3, {"IHKDFCBA", Same, "01010010"}, {"11111UT1", "xxxxxUTx", "11111111"}, NoFuse, NoFuse, npFF},
    {"ATtiny15",     0x56, 0x20007F,   9,  5,   9, L1,   K3, {"IHKD11BA", "IHKDxxBA", "11011100"}, {"11111UT1", "xxxxxUTx", "11111111"}, NoFuse, NoFuse, npFF},
    {"ATtiny22",     0x56, 0x00003F,  18,  9,  20, L2,   K3, {"1011111L", "xxxxxxxL", "11111111"}, {"11111UT1", "TUxxxxxx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"ATtiny26",     0x46, 0x00893F,   9,  5,   9, L1,   K2, {"c!SRFCBA", Same, "11100001"}, {"111111UT", "xxxxxxUT", "11111111"}, NoFuse, {"111DKQIH", Same, "11110111"}, np7F80},
    {"AT90S1200",    0x1E, 0x200010,  19,  9,   9, NoTpl, K3, NoFuse, {"11111UT1", "TU111111", "11111111"}, NoFuse, NoFuse, npNone},
    {"AT90S2313",    0x1E, 0x200031,  18,  9,   9, NoTpl, K3, NoFuse, {"11111UT1", "TU111111", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S2323",    0x16, 0x20003F,  18,  9,  20, L2,   K3, {"1011111M", "xxxxxxxM", "11111111"}, {"11111UT1", "TUxxxxxx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S2343",    0x16, 0x20003F,  18,  9,  20, L2,   K3, {"1011111L", "xxxxxxxL", "11111111"}, {"11111UT1", "TUxxxxxx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S2333",    0x16, 0x00003F,  18,  9,  20, L3,   K3, {"101IHCBA", "xxxIHCBA", "10111010"}, {"11111UT1", "xxxxxUTx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S4433",    0x16, 0x20003F,  18,  9,  20, L3,   K3, {"101IHCBA", "xxxIHCBA", "10111010"}, {"11111UT1", "xxxxxUTx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S4414",    0x1E, 0x200031,  18,  9,   9, NoTpl, K3, NoFuse, {"11111UT1", "TU111111", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S8535",    0x5E, 0x20003F,  18,  9,  20, L2,   K3, {"1011111M", "xxxxxxxM", "11111111"}, {"11111UT1", "TUxxxxxx", "11111111"}, NoFuse, NoFuse, np7F80},
    {"AT90S8515",    0x5E, 0x200031,  18,  9,   9, NoTpl, K3, NoFuse, {"11111UT1", "TU111111", "11111111"}, NoFuse, NoFuse, np7F80},
    {"ATmega8",      0x46, 0x00893F,   9,  5,   9, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"D+0!QPON", Same, "11011001"}, np7F80},
    {"ATmega8515",   0x46, 0x00893F,   9,  5,   9, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"a+0!QPON", Same, "01011001"}, np7F80},
    {"ATmega8535",   0x46, 0x00893F,   9,  5,   9, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"b+0!QPON", Same, "01011001"}, np7F80},
    {"ATmega32",     0x47, 0x00893F,   9,  5,  10, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"GZ0!QPON", Same, "10011001"}, np7F80},
    {"ATmega16",     0x47, 0x04097F,   9,  5,   9, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"GZ0!QPON", Same, "10011001"}, np7F80},
    {"ATmega103",    0x56, 0x20053F, 112, 13, 112, L3,   K3, {"1011Q1SR", "xxKxQxSR", "11111111"}, {"11111UT1", "xxxxxUTx", "11111111"}, NoFuse, NoFuse, np7F80FF},
    {"ATmega323",    0x46, 0x00097E,  32, 16,   4, L1,   K2, {"IH11FCBA", "IHxxFCBA", "11110010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"GZ11QPON", "GZxxQPON", "11111111"}, np7F80},
    {"ATmega64",     0x57, 0x008B3F,   9,  5,  16, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"111111$+", "xxxxxx$+", "11111101"}, {"GZ0!QPON", Same, "10011001"}, np7F80},
    {"ATmega128",    0x47, 0x008B3F,   9,  5,   9, L1,   K2, {"IHSRFCBA", Same, "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"111111$+", Same, "11111101"}, {"GZ0!QPON", Same, "10011001"}, np7F80},
    {"ATmega161",    0x56, 0x00013F,  28, 14,  28, L1,   K2, {"1N1IHCBA", "xN0IHCBA", "11011010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, NoFuse, np7F80},
    {"ATmega163",    0x46, 0x00093F,  32, 16,   4, L1,   K2, {"IH11FCBA", "IHxxFCBA", "11100001"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, NoFuse, {"11111PON", "xxxxxPON", "01011001"}, np7F80},
    {"ATmega162",    0x47, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"111dihg1", "xxxdihgx", "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega169",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111ihgD", "xxxxihgD", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"ATtiny13",     0x56, 0x18097F,   9,  5,   9, L1,   K2, {"KQ+eSRBA", Same, "01101010"}, {"111111UT", "xxxxxxUT", "11111111"}, {"111dihg1", "xxxdihgx", "11111111"}, {"111jkhgD", "xxxjkhgD", "11111111"}, np7F80},
    {"ATtiny2313",   0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", "xxxxxxUT", "11111111"}, {"1111111j", "xxxxxxxj", "11111111"}, {"kQK+ihgD", Same, "11011111"}, np7F80},
    {"ATtiny4313",   0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", "xxxxxxUT", "11111111"}, {"1111111j", "xxxxxxxj", "11111111"}, {"kQK+ihgD", Same, "11011111"}, np7F80},
    {"ATmega165",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111ihg1", "xxxxihg1", "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega325",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", "xxxxxhgD", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"ATmega3250",   0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", "xxxxxhgD", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"ATmega645",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", "xxxxxhgD", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"ATmega6450",   0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", "xxxxxhgD", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"AT90CAN128",   0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111ihg1", "xxxxihg1", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"MIRVELM162",   0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"111dihg1", "xxxdihgx", "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"MIRVEL8515",   0x1E, 0x000031,  18,  9,   9, NoTpl, K3, NoFuse, {"11111UT1", "TU111111", "11111111"}, NoFuse, NoFuse, np7F80},
    {"ATmega329",    0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega3290",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega649",    0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega6490",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111hgD", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega640",    0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega1280",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega1281",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega2560",   0x47, 0x186B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega2561",   0x47, 0x186B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATtiny25",     0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", "xxxxxxUT", "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny45",     0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny85",     0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", "xxxxxxUT", "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"AT90PWM2/3",   0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"lmno1PON", Same,       "11111001"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATmega164p",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega324p",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega324pa",  0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega644",    0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega644p",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega406",    0x01, 0x00097F,   9,  5,   9, L1,   K1, {"+QPONSRA", Same, "11001101"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"", Same, ""}, {"111111GZ", Same, "11111110"}, np7F80},
    {"ATtiny24",     0x46, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny44",     0x46, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny84",     0x46, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"AT90CAN32",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111ihg1", "xxxxihg1", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"AT90CAN64",    0x47, 0x184B7F,   9,  5,  10, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111ihg1", "xxxxihg1", "11111111"}, {"GZ0+QPON", Same, "10011001"}, np7F80},
    {"AT90PWM316",   0x46, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"lmno1PON", "lmno1ihg", "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny261",    0x46, 0x080B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny461",    0x46, 0x080B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATtiny861",    0x46, 0x080B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", Same, "11111111"}, {"1111111j", Same, "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"AT90USB646",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111pihg", Same, "11110011"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"AT90USB1286",  0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111pihg", Same, "11110011"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"AT90USB82",    0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111pihg", Same, "11110011"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"AT90USB162",   0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"1111pihg", Same, "11110011"}, {"GZK+QPON", Same, "10011001"}, np7F80},
    {"ATmega48",     0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"111111UT", "xxXXXXUT", "11111111"}, {"1111111j", "xxxxxxxj", "11111111"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATmega88",     0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111PON", "xxxxxPON", "11111001"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATmega168",    0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111PON", "xxxxxPON", "11111001"}, {"DkK+Qihg", Same, "11011111"}, np7F80},
    {"ATmega328",    0x56, 0x180B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", "xxxxxihg", "11111111"}, {"DkK+QPON", Same, "11011001"}, np7F80},
    {"ATmega1284p",  0x47, 0x184B7F,   9,  5,   9, L1,   K2, {"efSRFCBA", Same, "01100010"}, {"11YXWVUT", "xxYXWVUT", "11111111"}, {"11111ihg", Same, "11111111"}, {"GZK+QPON", Same, "10011001"}, np7F80},
};

// Delays erase/flash/EEPROM of the empty-mask option that stands before the live one.
constexpr TFirstOptionRow FirstOptions[] = {
    {"ATtiny12",    7, 4, 7},
    {"ATtiny15",    9, 5, 9},
    {"ATtiny22",   50, 5, 5},
    {"ATtiny28",   50, 5, 5},
    {"AT90S2323",  50, 5, 5},
    {"AT90S2343",  50, 5, 5},
    {"AT90S2333",  50, 5, 5},
    {"AT90S4433",  50, 5, 5},
};
// clang-format on

template <class Fuse> std::unique_ptr<Fuse> MakeFuse(const TFuseRow& row, const TTemplates& tpl) {
    if (row.WriteLayout == nullptr) return nullptr;
    const char* readLayout = row.ReadLayout == Same ? row.WriteLayout : row.ReadLayout;
    return std::make_unique<Fuse>(row.WriteLayout, readLayout, tpl.Write, tpl.Read, row.Default);
}

std::unique_ptr<TDeviceOptions> MakeLiveOption(const TOptionRow& row) {
    auto option = std::make_unique<TDeviceOptions>(
        row.KindMask, row.Features, MakeFuse<TFuseOptions>(row.Low, row.LowTpl),
        MakeFuse<TLockBits>(row.Lock, row.LockTpl), MakeFuse<TExtFuses>(row.Ext, ExtTpl),
        MakeFuse<THighFuses>(row.High, HighTpl), TTimings(row.EraseDelay, row.FlashDelay, row.EEPROMDelay));
    for (int i = 0; i < row.NoPoll.Count; ++i)
        option->NoPollValues.set(row.NoPoll.Values[i]);
    return option;
}

std::unique_ptr<TDeviceOptions> MakeFirstOption(const TFirstOptionRow& row) {
    return std::make_unique<TDeviceOptions>(0, 0, nullptr, nullptr, nullptr, nullptr,
                                            TTimings(row.EraseDelay, row.FlashDelay, row.EEPROMDelay));
}

template <class Row, std::size_t N> const Row* RowNamed(const Row (&rows)[N], const char* name) {
    const auto it = std::find_if(std::begin(rows), std::end(rows),
                                 [name](const Row& row) { return std::string_view(row.Name) == name; });
    return it == std::end(rows) ? nullptr : it;
}

} // namespace

void BuildDeviceList(TDeviceList& list) {
    for (const TDeviceRow& row : Devices) {
        std::vector<std::unique_ptr<TDeviceOptions>> options;
        if (const TFirstOptionRow* first = RowNamed(FirstOptions, row.Name))
            options.push_back(MakeFirstOption(*first));
        if (const TOptionRow* live = RowNamed(LiveOptions, row.Name))
            options.push_back(MakeLiveOption(*live));
        list.Add(std::make_unique<TDevice>(row.Name, row.Kinds, row.CalibrationBytes, row.FlashSize,
                                           row.EEPROMSize, std::move(options)));
        TDevice& device = list.Last();
        for (const char* signature : row.Signatures)
            if (signature != nullptr) device.AddSignatures({signature});
        if (row.FlashPageSize != 0) device.SetFlashPageSize(row.FlashPageSize);
        if (row.EEPROMPageSize != 0) device.SetEEPROMPageSize(row.EEPROMPageSize);
        if (row.BootSize != NoText) device.SetBootSizeText(*row.BootSize);
        if (row.Clock != NoText) device.SetClockText(*row.Clock);
        if (row.BOD != NoText) device.SetBODText(*row.BOD);
        device.SetFuseFormCreator(row.Page);
    }
}
