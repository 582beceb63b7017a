#include "model/ChoiceLists.h"

// One entry per line, long ones unbroken; blanks and spelling are kept as the pages show them.
// clang-format off

const char* const B1 =
    "11 : 128 Words - 4 Pages\r\n"
    "10 : 256 Words - 8 Pages\r\n"
    "01 : 512 Words - 16 Pages\r\n"
    "00 : 1024 Words - 32 Pages";

const char* const B2 =
    "00 : 256 Words - 4 Pages\r\n"
    "01 : 512 Words - 8 Pages\r\n"
    "10 : 1024 Words - 16 Pages\r\n"
    "11 : 2048 Words - 32 Pages";

const char* const B3 =
    "11 : 512 Words - 4 Pages\r\n"
    "10 : 1024 Words - 8 Pages\r\n"
    "01 : 2048 Words - 16 Pages\r\n"
    "00 : 4096 Words - 32 Pages";

const char* const B4 =
    "11 : 128 Words - 2 Pages\r\n"
    "10 : 256 Words - 4 Pages\r\n"
    "01 : 512 Words - 8 Pages\r\n"
    "00 : 1024 Words - 16 Pages";

const char* const B5 =
    "11 : 256 Words - 4 Pages\r\n"
    "10 : 512 Words - 8 Pages\r\n"
    "01 : 1024 Words - 16 Pages\r\n"
    "00 : 2048 Words - 32 Pages";

const char* const B6 =
    "11 : 512 Words - 4 Pages            \r\n"
    "10 : 1024 Words - 8 Pages           \r\n"
    "01 : 2048 Words - 16 Pages          \r\n"
    "00 : 4096 Words - 32 Pages          ";

const char* const C1 =
    "0000 : External Clock (Startup time 1.8v=3.6ms+6 CK, 2.7v=4.2ms+6 CK)\r\n"
    "0001 : External Clock (Startup time 1.8v=6 CK, 2.7v=6 CK)\r\n"
    "0010 : Internal RC Oscillator (Startup time 1.8v=57ms+6 CK, 2.7v=67ms+6 CK)\r\n"
    "0011 : Internal RC Oscillator (Startup time 1.8v=3.6ms+6 CK, 2.7v=4.2ms+6 CK)\r\n"
    "0100 : Internal RC Oscillator (Startup time 1.8v=6 CK, 2.7v=6 CK)\r\n"
    "0101 : External RC Oscillator (Startup time 1.8v=57ms+6 CK, 2.7v=67ms+6 CK)\r\n"
    "0110 : External RC Oscillator (Startup time 1.8v=3.6ms+6 CK, 2.7v=4.2ms+6 CK)\r\n"
    "0111 : External RC Oscillator (Startup time 1.8v=6 CK, 2.7v=6 CK)\r\n"
    "1000 : External Low-Frequency Crystal (Startup time 1.8v=57ms+32K CK, 2.7v=67ms+32K CK)\r\n"
    "1001 : External Low-Frequency Crystal (Startup time 1.8v=57ms+1K CK, 2.7v=67ms+1K CK)\r\n"
    "1010 : External Crystal/Ceramic Resonator (Startup time 1.8v=57ms+16K CK, 2.7v=67ms+16K CK)\r\n"
    "1011 : External Crystal/Ceramic Resonator (Startup time 1.8v=3.6ms+16K CK, 2.7v=4.2ms+16K CK)\r\n"
    "1100 : External Crystal/Ceramic Resonator (Startup time 1.8v=16K CK, 2.7v=16K CK)\r\n"
    "1101 : External Crystal/Ceramic Resonator (Startup time 1.8v=57ms+1K CK, 2.7v=67ms+1K CK)\r\n"
    "1110 : External Crystal/Ceramic Resonator (Startup time 1.8v=3.6ms+1K CK, 2.7v=4.2ms+1K CK)\r\n"
    "1111 : External Crystal/Ceramic Resonator (Startup time 1.8v=1K CK, 2.7v=1K CK)";

const char* const C2 =
    "00 : Startup time 2.7v=256ms+18 CK, 5.0v=64ms+18 CK\r\n"
    "01 : Startup time 2.7v=256ms+18 CK, 5.0v=64ms+18 CK\r\n"
    "10 : Startup time 2.7v=16ms+18 CK, 5.0v=4ms+18 CK\r\n"
    "11 : Startup time BOD disabled 2.7v=18 CK+32us, 5.0v=18 CK+8us - BOD enabled 2.7v=18 CK+128us, 5.0v=18 CK+32us";

const char* const C3 =
    "0000 : External Clock\r\n"
    "0001 : Internal RC Oscillator 1.0 MHz\r\n"
    "0010 : Internal RC Oscillator 2.0MHz\r\n"
    "0011 : Internal RC Oscillator 4.0 MHz\r\n"
    "0100 : Internal RC Oscillator 8.0MHz\r\n"
    "0101 : External RC Oscillator <0.9MHz\r\n"
    "0110 : External RC Oscillator 0.9 - 3.0MHz\r\n"
    "0111 : External RC Oscillator 3.0 - 8.0MHz\r\n"
    "1000 : External RC Oscillator 8.0 - 12.0MHz\r\n"
    "1001 : External Low-Frequency Oscillator\r\n"
    "1010 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator Oscillator 3.0 - 16MHz\r\n"
    "1111 : External Crystal/Ceramic Resonator Oscillator 3.0 - 16MHz";

const char* const C4 =
    "000 : External Clock, slowly rising power\r\n"
    "001 : External Clock, BOD enabled\r\n"
    "010 : Crystal Oscillator\r\n"
    "011 : Crystal Oscillator, fast rising power\r\n"
    "100 : Crystal Oscillator, BOD enabled\r\n"
    "101 : Ceramic Resonator\r\n"
    "110 : Ceramic Resonator, fast rising power\r\n"
    "111 : Ceramic Resonator, BOD enabled";

const char* const C5 =
    "0000 : External Clock\r\n"
    "0001 : Calibrated Internal RC Oscillator 1.0 MHz\r\n"
    "0010 : Calibrated Internal RC Oscillator 2.0MHz\r\n"
    "0011 : Calibrated Internal RC Oscillator 4.0 MHz\r\n"
    "0100 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0101 : External RC Oscillator <0.9MHz\r\n"
    "0110 : External RC Oscillator 0.9 - 3.0MHz\r\n"
    "0111 : External RC Oscillator 3.0 - 8.0MHz\r\n"
    "1000 : External RC Oscillator 8.0 - 12.0MHz\r\n"
    "1001 : External Low-Frequency Oscillator\r\n"
    "1010 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator Oscillator 3.0 - 8MHz\r\n"
    "1111 : External Crystal/Ceramic Resonator Oscillator 3.0 - 8MHz";

const char* const C6 =
    "0000 : External Clock\r\n"
    "0001 : Calibrated Internal RC Oscillator 1.0 MHz\r\n"
    "0010 : Calibrated Internal RC Oscillator 2.0MHz\r\n"
    "0011 : Calibrated Internal RC Oscillator 4.0 MHz\r\n"
    "0100 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0101 : External RC Oscillator >0.9MHz\r\n"
    "0110 : External RC Oscillator 0.9 - 3.0MHz\r\n"
    "0111 : External RC Oscillator 3.0 - 8.0MHz\r\n"
    "1000 : External RC Oscillator 8.0 - 12.0MHz\r\n"
    "1001 : External Low-Frequency Oscillator\r\n"
    "1010 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator Oscillator 0.4 - 0.9MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator Oscillator 0.9 - 3.0MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator Oscillator 3.0 - 12MHz\r\n"
    "1111 : External Crystal/Ceramic Resonator Oscillator 3.0 - 12MHz";

const char* const C7 =
    "0000 : External Clock, Fast Rising Power\r\n"
    "0001 : External Clock, BOD Enabled\r\n"
    "0010 : Internal RC Oscillator,Slowly Rising Power\r\n"
    "0011 : Internal RC Oscillator, Fast Rising Power\r\n"
    "0100 : Internal RC Oscillator, BOD Enabled\r\n"
    "0101 : External RC Oscillator, Slowly Rising Power\r\n"
    "0110 : External RC Oscillator,Fast Rising Power\r\n"
    "0111 : External RC Oscillator, BOD Enabled\r\n"
    "1000 : External Low-Frequency Oscillator\r\n"
    "1001 : External Low-Frequency Oscillator\r\n"
    "1010 : Crystal Oscillator, Slowly Rising Power\r\n"
    "1011 : Crystal Oscillator, Fast Rising Power\r\n"
    "1100 : Crystal Oscillator, BOD Enabled\r\n"
    "1101 : Ceramic Resonator/External Clock, Slowly Rising Power\r\n"
    "1110 : Ceramic Resonator, Fast Rising Power\r\n"
    "1111 : Ceramic Resonator, BOD Enabled";

const char* const C8 =
    "000 : External Clock, fast rising power\r\n"
    "001 : External Clock, BOD enabled\r\n"
    "010 : Crystal Oscillator, slowly rising power\r\n"
    "011 : Crystal Oscillator, fast rising power\r\n"
    "100 : Crystal Oscillator, BOD enabled\r\n"
    "101 : Ceramic Resonator/External Clock, Slowly rising power\r\n"
    "110 : Ceramic Resonator, fast rising power\r\n"
    "111 : Ceramic Resonator, BOD enabled";

const char* const C9 =
    "0000 : External Clock, fast rising power\r\n"
    "0001 : External Clock, BOD enabled\r\n"
    "0010 : Internal RC Oscillator, slowly rising power\r\n"
    "0011 : Internal RC Oscillator, fast rising power\r\n"
    "0100 : Internal RC Oscillator, BOD enabled\r\n"
    "0101 : External RC Oscillator, slowly rising power\r\n"
    "0110 : External RC Oscillator, fast rising power\r\n"
    "0111 : External RC Oscillator, BOD enabled\r\n"
    "1000 : External, Low-frequency Crystal\r\n"
    "1001 : External, Low-frequency Crystal\r\n"
    "1010 : Crystal Oscillator, slowly rising power\r\n"
    "1011 : Crystal Oscillator, fast rising power\r\n"
    "1100 : Crystal Oscillator, BOD enabled\r\n"
    "1101 : Ceramic Resonator/External Clock, slowly rising power\r\n"
    "1110 : Ceramic Resonator, fast rising power\r\n"
    "1111 : Ceramic Resonator, BOD enabled";

const char* const C10 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : External Low-Frequency Oscillator 1K CK STARTUP\r\n"
    "0101 : External Low-Frequency Oscillator 32K CK STARTUP\r\n"
    "0110 : External Low-Frequency Oscillator 1K CK STARTUP (INT CAPS)\r\n"
    "0111 : External Low-Frequency Oscillator 32K CK STARTUP (INT CAPS)\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C11 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0101 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0110 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0111 : Reserved\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C12 =
    "00 : External Clock\r\n"
    "01 : Calibrated Internal RC Oscillator 4.8MHz\r\n"
    "10 : Calibrated Internal RC Oscillator 9.6MHz\r\n"
    "11 : 128kHz Internal Oscillator";

const char* const C13 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 4.0 MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0110 : Watchdog Oscillator 128kHz\r\n"
    "0111 : Reserved\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C14 =
    "0000 : External Clock\r\n"
    "0010 : Calibrated Internal RC Oscillator 4.0 MHz\r\n"
    "0100 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0110 : Watchdog Oscillator 128kHz\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C15 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : Reserved\r\n"
    "0101 : Reserved\r\n"
    "0110 : External Low-Frequency Oscillator (STARTUP TIME 1K CK)\r\n"
    "0111 : External Low-Frequency Oscillator (STARTUP TIME 32K CK)\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C16 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0101 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0110 : External Low-Frequency Oscillator (Fast rising power or BOD enabled)\r\n"
    "0111 : External Low-Frequency Oscillator\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C17 =
    "0000 : External Clock 0 - 16 MHz\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : Reserved\r\n"
    "0101 : Reserved\r\n"
    "0110 : External Low-frequency Crystal 1K CK\r\n"
    "0111 : External Low-frequency Crystal 32K CK\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Cryatal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C18 =
    "0000 : External Clock 0 - 16 MHz\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz\r\n"
    "0011 : Internal 128 kHz RC Oscillator\r\n"
    "0100 : Low Frequency Crystal Oscillator\r\n"
    "0101 : Low Frequency Crystal Oscillator\r\n"
    "0110 : Full Swing Crystal Oscillator 0.4 - 16 MHz\r\n"
    "0111 : Full Swing Crystal Oscillator 0.4 - 16 MHz\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 - 16.0 MHz\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 - 16.0 MHz";

const char* const C19 =
    "0000 : External Clock\r\n"
    "0001 : PLL Clock 16 MHz\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0 MHz\r\n"
    "0011 : Calibrated Internal RC Oscillator 6.4 MHz\r\n"
    "0100 : Watchdog Oscillator 128 kHz\r\n"
    "0101 : Reserved\r\n"
    "0110 : External Low-frequency Crystal\r\n"
    "0111 : Reserved\r\n"
    "1000 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1001 : External Crystal/Ceramic Resonator 0.4 - 0.9 MHz\r\n"
    "1010 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1011 : External Crystal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"
    "1100 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1101 : External Crystal/Ceramic Resonator 3.0 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 MHz >\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 MHz >";

const char* const C20 =
    "0000 : External Clock 0 - 16 MHz\r\n"
    "0001 : PLL/4 driven by External Clock\r\n"
    "0010 : Calibrated Internal RC Ocillator 7.3 - 8.1 MHz\r\n"
    "0011 : PLL output divided by 4 : 16 MHz\r\n"
    "1010 : PLL/4 driven by External Crystal/Resonator 0.9 - 3MHz\r\n"
    "1011 : PLL/4 driven by External Crystal/Resonator 0.9 - 3MHz\r\n"
    "1100 : PLL/4 driven by External Crystal/Resonator 3 - 8.0 MHz\r\n"
    "1101 : PLL/4 driven by External Crystal/Resonator 3 - 8.0 MHz\r\n"
    "1110 : External Crystal/Ceramic Resonator 8.0 - 16.0 MHz\r\n"
    "1111 : External Crystal/Ceramic Resonator 8.0 - 16.0 MHz";

const char* const C21 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz\r\n"
    "0011 : Internal 128 kHz RC Oscillator\r\n"
    "0100 : Low Frequency Crystal Oscillator\r\n"
    "0101 : Low Frequency Crystal Oscillator\r\n"
    "0110 : Full Swing Crystal Oscillator 0.4 - 20 MHz\r\n"
    "0111 : Full Swing Crystal Oscillator 0.4 - 20 MHz\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 MHz >\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 MHz >";

const char* const C22 =
    "0 : 32kHz Crystal Oscillator\r\n"
    "1 : Calibrated Fast RC Oscillator";

const char* const C23 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : Watchdog Oscillator 128kHz\r\n"
    "0101 : Reserved\r\n"
    "0110 : External Low-Frequency Oscillator\r\n"
    "0111 : Reserved\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 MHz >\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 MHz >";

const char* const C24 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Reserved\r\n"
    "0100 : Watchdog Oscillator 128kHz\r\n"
    "0110 : External Low-Frequency Oscillator\r\n"
    "0111 : Reserved\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 MHz >\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 MHz >";

const char* const C25 =
    "0000 : External Clock\r\n"
    "0001 : PLL Clock\r\n"
    "0010 : Calibrated Internal RC Oscillator 8.0MHz\r\n"
    "0011 : Watchdog Oscillator 128kHz\r\n"
    "0100 : External Low-Frequency Oscillator\r\n"
    "0101 : External Low-Frequency Oscillator\r\n"
    "0110 : External Low-Frequency Oscillator\r\n"
    "0111 : External Low-Frequency Oscillator\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 MHz >\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 MHz >";

const char* const C26 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator\r\n"
    "0011 : Internal 128 kHz RC Oscillator\r\n"
    "0100 : Low Frequency Crystal Oscillator\r\n"
    "0101 : Low Frequency Crystal Oscillator\r\n"
    "0110 : Reserved\r\n"
    "0111 : Reserved\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 - 16.0 MHz\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 - 16.0 MHz";

const char* const C27 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator\r\n"
    "0011 : Internal 128 kHz RC Oscillator\r\n"
    "0100 : Low Frequency Crystal Oscillator\r\n"
    "0101 : Low Frequency Crystal Oscillator\r\n"
    "0110 : Reserved\r\n"
    "0111 : Reserved\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 MHz >\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 MHz >";

const char* const C28 =
    "0000 : External Clock\r\n"
    "0001 : Reserved\r\n"
    "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz\r\n"
    "0011 : Internal 128kHz RC Oscillator\r\n"
    "0100 : Low Frequency Crystal Oscillator\r\n"
    "0101 : Low Frequency Crystal Oscillator\r\n"
    "0110 : Full Swing Crystal Oscillator\r\n"
    "0111 : Full Swing Crystal Oscillator\r\n"
    "1000 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1001 : Low Power Crystal Oscillator 0.4 - 0.9 MHz\r\n"
    "1010 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1011 : Low Power Crystal Oscillator 0.9 - 3.0 MHz\r\n"
    "1100 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1101 : Low Power Crystal Oscillator 3.0 - 8.0 MHz\r\n"
    "1110 : Low Power Crystal Oscillator 8.0 - 16.0 MHz\r\n"
    "1111 : Low Power Crystal Oscillator 8.0 - 16.0 MHz";

const char* const D1 =
    "111 : BOD disabled\r\n"
    "110 : 1.8v\r\n"
    "101 : 2.7v\r\n"
    "100 : 4.3v\r\n"
    "011 : 2.3v\r\n";

const char* const D2 =
    "111 : BOD disabled\r\n"
    "110 : 1.8v\r\n"
    "101 : 2.7v\r\n"
    "100 : 4.3v\r\n";

const char* const D3 =
    "11 : BOD disabled\r\n"
    "10 : 1.8v\r\n"
    "01 : 2.7v\r\n"
    "00 : 4.3v\r\n";

const char* const D4 =
    "111 : BOD disabled\r\n"
    "110 : 4.1v\r\n"
    "101 : 4.0v\r\n"
    "100 : 3.9v\r\n"
    "011 : 3.8v\r\n"
    "010 : 2.7v\r\n"
    "001 : 2.6v\r\n"
    "000 : 2.5v\r\n";

const char* const D5 =
    "111 : BOD disabled\r\n"
    "110 : 4.5v\r\n"
    "101 : 2.7v\r\n"
    "100 : 4.3v\r\n"
    "011 : 4.4v\r\n"
    "010 : 4.2v\r\n"
    "001 : 2.8v\r\n"
    "000 : 2.6v";

const char* const D6 =
    "111 : BOD disabled\r\n"
    "110 : 1.8v\r\n"
    "101 : 2.7v\r\n"
    "100 : 4.3v\r\n"
    "011 : 2.3v\r\n"
    "010 : 2.2v\r\n"
    "001 : 1.9v\r\n"
    "000 : 2.0v";

const char* const D7 =
    "111 : BOD disabled\r\n"
    "110 : 2.0v\r\n"
    "101 : 2.2v\r\n"
    "100 : 2.4v\r\n"
    "011 : 2.6v\r\n"
    "010 : 3.4v\r\n"
    "001 : 3.5v\r\n"
    "000 : 4.3v\r\n";

const char* const D8 =
    "111 : BOD disabled\r\n"
    "110 : 2.7v\r\n"
    "101 : 2.9v\r\n"
    "100 : 3.0v\r\n"
    "011 : 3.5v\r\n"
    "010 : 3.6v\r\n"
    "001 : 4.0v\r\n"
    "000 : 4.3v\r\n";

// clang-format on
