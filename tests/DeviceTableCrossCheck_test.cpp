// Cross-check of the device table against the public part facts in avrdude's configuration file:
// signatures, memory sizes, flash page sizes and the fixed bits of the fuse and lock instructions.
// The file is parsed here at test time; every difference must be on the commented list below.

#include "model/CommandTemplate.h"
#include "model/Device.h"
#include "model/FuseLetters.h"
#include "model/HexConversions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* const ConfPath = "/etc/avrdude.conf";

// ---- A small reader for the file's grammar -------------------------------------------------------
// Entries are `part [parent "id"] { key = value ; | memory "name" { key = value ; } ; } ;`; other
// top-level entries (programmers, settings) have the same shape and are read and dropped.

using TParams = std::map<std::string, std::string>;

std::string Unquoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s;
}

struct TConfPart {
    TParams Params;
    std::map<std::string, TParams> Memories;
};

class TConfReader {
public:
    explicit TConfReader(const std::string& text) { Tokenize(text); }

    // Parts by id, parents resolved.
    std::map<std::string, TConfPart> Parts() {
        std::map<std::string, TConfPart> parts;
        while (Pos < Tokens.size()) {
            const std::string word = Next();
            if (word == "part" || word == "programmer") {
                TConfPart entry;
                if (Peek() == "parent") {
                    Next();
                    const std::string parent = Unquoted(Next());
                    if (word == "part") entry = parts.at(parent);
                    entry.Params.erase("id");
                }
                ReadBody(entry);
                if (word == "part") parts[Unquoted(entry.Params.at("id"))] = entry;
            } else {
                Expect("=");
                ReadValue();
            }
        }
        return parts;
    }

private:
    void Tokenize(const std::string& text) {
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '#') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '"') {
                const std::size_t end = text.find('"', i + 1);
                Tokens.push_back(text.substr(i, end + 1 - i));
                i = end + 1;
            } else if (c == '=' || c == ';' || c == ',') {
                Tokens.emplace_back(1, c);
                ++i;
            } else {
                std::size_t j = i;
                while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
                       std::string_view("=;,#\"").find(text[j]) == std::string_view::npos)
                    ++j;
                Tokens.push_back(text.substr(i, j - i));
                i = j;
            }
        }
    }

    const std::string& Peek() const {
        static const std::string end;
        return Pos < Tokens.size() ? Tokens[Pos] : end;
    }
    std::string Next() {
        if (Pos >= Tokens.size()) throw std::runtime_error("unexpected end of file");
        return Tokens[Pos++];
    }
    void Expect(const char* token) {
        const std::string got = Next();
        if (got != token) throw std::runtime_error(std::string("expected ") + token + ", got " + got);
    }
    // Tokens up to the closing ';', joined by single blanks.
    std::string ReadValue() {
        std::string value;
        for (std::string t = Next(); t != ";"; t = Next())
            value += (value.empty() ? "" : " ") + t;
        return value;
    }

    void ReadBody(TConfPart& entry) {
        for (std::string key = Next(); key != ";"; key = Next()) {
            if (key != "memory") {
                Expect("=");
                entry.Params[key] = ReadValue();
                continue;
            }
            const std::string name = Unquoted(Next());
            if (Peek() == "=") { // memory "x" = NULL;
                Next();
                ReadValue();
                entry.Memories.erase(name);
                continue;
            }
            TParams& memory = entry.Memories[name];
            for (std::string mkey = Next(); mkey != ";"; mkey = Next()) {
                if (Peek() == "=") Next(); // `alias "name";` has none
                memory[mkey] = ReadValue();
            }
        }
    }

    std::vector<std::string> Tokens;
    std::size_t Pos = 0;
};

long Number(const TParams& p, const char* key) {
    const auto it = p.find(key);
    return it == p.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 0);
}

// "0x1e 0x95 0x02" -> "1E9502"
std::string SignatureText(const std::string& value) {
    std::istringstream in(value);
    std::string out;
    for (std::string byte; in >> byte;)
        out += IntToHex(static_cast<std::uint32_t>(std::strtol(byte.c_str(), nullptr, 0)), 2);
    return out;
}

// An instruction spelled as 32 bit characters, bit 31 first ('0', '1', 'x', 'a', 'i', 'o').
std::string InstructionBits(const TParams& memory, const char* key) {
    const auto it = memory.find(key);
    if (it == memory.end()) return "";
    std::string bits;
    for (char c : Unquoted(it->second))
        if (c != '.' && c != '-' && c != ' ') bits += c;
    return bits;
}

// ---- Comparison ----------------------------------------------------------------------------------

struct TDifference {
    std::string Device;
    std::string Fact;
    std::string Detail;
};

// One instruction bit as our template sends it.
struct TSentBit {
    bool InValue; // in the "??" byte
    char Bit;     // '0'/'1' sent; in the value byte the layout's character (fixed digit or letter)
};

std::vector<TSentBit> SentBits(const std::string& tpl, const std::string& layout) {
    const int valueAt = TemplateValuePosition(tpl);
    const TInstruction bytes = TemplateBytes(tpl, 0xFF);
    std::vector<TSentBit> bits;
    for (int b = 0; b < 4; ++b) {
        const std::string sent = ByteToBinStr(bytes[static_cast<std::size_t>(b)]);
        for (std::size_t i = 0; i < 8; ++i) {
            if (b == valueAt)
                bits.push_back({true, layout.size() == 8 ? layout[i] : 'x'});
            else
                bits.push_back({false, sent[i]});
        }
    }
    return bits;
}

// Empty when the template agrees with their instruction; else the bits that differ.
// write: their 'i' bits must lie in our value byte; their fixed bits must be sent as such, by the
// template or as a fixed digit of the write layout. read: their 'o' bits must lie in our value byte,
// and a letter of the read layout must sit on an 'o' bit.
std::string Compare(const std::string& tpl, const std::string& layout, const std::string& theirs,
                    bool write) {
    const std::vector<TSentBit> ours = SentBits(tpl, layout);
    std::string diff;
    for (std::size_t i = 0; i < 32; ++i) {
        const char t = theirs[i];
        const TSentBit& o = ours[i];
        const bool letter = o.InValue && FindFuseInfo(o.Bit) != nullptr;
        bool ok;
        if (t == 'x')
            ok = write || !letter;
        else if (t == (write ? 'i' : 'o'))
            ok = o.InValue;
        else if (t == '0' || t == '1')
            ok = o.InValue ? (write ? o.Bit == t : t == '1') : o.Bit == t;
        else
            ok = false;
        if (!ok) diff += std::to_string(31 - i) + " ";
    }
    if (diff.empty()) return "";
    return "bits " + diff + "(ours " + tpl + " " + layout + ", theirs " + theirs + ")";
}

std::vector<TDifference> Differences(const std::map<std::string, TConfPart>& parts) {
    // Theirs by upper-case name; one of our rows stands for two of their parts.
    std::map<std::string, std::vector<const TConfPart*>> byName;
    std::set<std::string> knownSignatures;
    for (const auto& [id, part] : parts) {
        const auto desc = part.Params.find("desc");
        if (desc != part.Params.end()) byName[AsciiUpper(Unquoted(desc->second))].push_back(&part);
        const auto sig = part.Params.find("signature");
        if (sig != part.Params.end()) knownSignatures.insert(SignatureText(sig->second));
    }
    const std::map<std::string, std::vector<std::string>> aliases = {
        {"AT90PWM2/3", {"AT90PWM2", "AT90PWM3"}}};

    std::vector<TDifference> out;
    CreateDeviceList();
    for (int n = 0; n < DeviceList->Count(); ++n) {
        const TDevice& d = DeviceList->GetItem(n);
        std::vector<std::string> names = {AsciiUpper(d.Name)};
        if (aliases.count(d.Name)) names = aliases.at(d.Name);
        std::vector<const TConfPart*> theirs;
        for (const std::string& name : names)
            for (const TConfPart* p : byName[AsciiUpper(name)])
                theirs.push_back(p);
        if (theirs.empty()) {
            out.push_back({d.Name, "listed", "not in avrdude.conf"});
            continue;
        }
        for (const std::string& s : d.Signatures)
            if (!knownSignatures.count(s)) out.push_back({d.Name, "signature " + s, "no part has it"});

        for (const TConfPart* part : theirs) {
            const std::string sig = SignatureText(part->Params.at("signature"));
            if (!d.HasSignature(sig))
                out.push_back({d.Name, "signature", "theirs " + sig + ", ours " + d.SignaturesText()});
            const auto memory = [&](const char* name) -> const TParams* {
                const auto it = part->Memories.find(name);
                return it == part->Memories.end() ? nullptr : &it->second;
            };
            const auto expect = [&](const std::string& fact, long ours, long theirsValue) {
                if (ours != theirsValue)
                    out.push_back(
                        {d.Name, fact,
                         "ours " + std::to_string(ours) + ", theirs " + std::to_string(theirsValue)});
            };
            const TParams* flash = memory("flash");
            const TParams* eeprom = memory("eeprom");
            const TParams* calibration = memory("calibration");
            expect("flash size", d.FlashSize, flash ? Number(*flash, "size") : 0);
            expect("EEPROM size", d.EEPROMSize, eeprom ? Number(*eeprom, "size") : 0);
            const bool paged = flash && flash->count("paged") && flash->at("paged") == "yes";
            if (paged || d.FlashPageSize != 0)
                expect("flash page size", d.FlashPageSize, paged ? Number(*flash, "page_size") : 0);
            expect("calibration bytes", d.CalibrationBytes, calibration ? Number(*calibration, "size") : 0);

            const auto modes = part->Params.find("prog_modes");
            if (modes == part->Params.end() || modes->second.find("PM_ISP") == std::string::npos) {
                out.push_back({d.Name, "ISP", "not programmed over ISP"});
                continue;
            }
            const TDeviceOptions* o = d.GetOptions(0xFF);
            if (o == nullptr) continue;
            const TParams* low = memory("lfuse") ? memory("lfuse") : memory("fuse");
            const TParams* lock = memory("lock") ? memory("lock") : memory("lockbits");
            const auto has = [&](std::uint32_t bit) { return (o->Features & bit) != 0; };
            const struct {
                const char* what;
                const TFuseOptions* ours;
                const TParams* theirs;
                bool used, write, read;
            } bytes[] = {
                {"low fuse", o->LowFuses.get(), low, has(dfWriteLowFuse | dfReadLowFuse), has(dfWriteLowFuse),
                 has(dfReadLowFuse)},
                {"lock", o->LockBits.get(), lock, has(dfWriteLockBits | dfReadLockBits), has(dfWriteLockBits),
                 has(dfReadLockBits)},
                {"extended fuse", o->ExtFuses.get(), memory("efuse"), has(dfExtendedFuse), true, true},
                {"high fuse", o->HighFuses.get(), memory("hfuse"), has(dfHighFuse), true, true},
            };
            for (const auto& b : bytes) {
                const std::string what = b.what;
                const std::string w = b.theirs ? InstructionBits(*b.theirs, "write") : "";
                const std::string r = b.theirs ? InstructionBits(*b.theirs, "read") : "";
                // Only the bytes the feature bits let the program touch, and only over ISP.
                if (!b.used) {
                    if (w.size() == 32 || r.size() == 32) out.push_back({d.Name, what, "only theirs has it"});
                    continue;
                }
                if (b.ours == nullptr || (w.size() != 32 && r.size() != 32)) {
                    out.push_back({d.Name, what, "only ours has it"});
                    continue;
                }
                if (w.size() == 32 && b.write) {
                    const std::string diff = Compare(b.ours->WriteTemplate, b.ours->WriteLayout, w, true);
                    if (!diff.empty()) out.push_back({d.Name, what + " write", diff});
                }
                if (r.size() == 32 && b.read) {
                    const std::string diff = Compare(b.ours->ReadTemplate, b.ours->ReadLayout, r, false);
                    if (!diff.empty()) out.push_back({d.Name, what + " read", diff});
                }
            }
        }
    }
    return out;
}

// Known differences, device and fact; anything else fails, and so does an entry that no longer occurs.
const std::set<std::pair<std::string, std::string>> Known = {
    // Parts avrdude does not list: second-source parts under their own names, and three older parts.
    {"MIRVELM162", "listed"},
    {"MIRVEL8515", "listed"},
    {"ATtiny22", "listed"},
    {"AT90S2323", "listed"},
    {"ATmega323", "listed"},
    // Parallel (high-voltage) or JTAG programming only; the table offers neither to the cable.
    {"ATtiny28", "ISP"},
    {"ATmega406", "ISP"},
    {"ATmega406", "flash page size"}, // ours 256, theirs 128
    // Calibration counts: the table's count is what the program reads, not what the chip holds.
    // ATmega161 carries 1 without the calibration feature bit; ATmega406 has the feature bit and 1,
    // where avrdude lists no calibration memory.
    {"ATmega161", "calibration bytes"},
    {"ATmega406", "calibration bytes"},
    {"ATtiny13", "calibration bytes"}, // ours 1, theirs 2
    // A second signature avrdude gives to no part.
    {"ATmega103", "signature 1E0101"},
    // avrdude puts the lock value in the second byte of the write; the data sheets put it in the
    // fourth (ATtiny26 "1010 1100 111x xxxx xxxx xxxx 1111 11ii", ATtiny261/461/861 "$AC $E0 $00
    // data byte in").
    {"ATtiny26", "lock write"},
    {"ATtiny261", "lock write"},
    {"ATtiny461", "lock write"},
    {"ATtiny861", "lock write"},
    // avrdude names three written bits (2..0) where the layouts put M161C/BODLEVEL at bits 4..1.
    {"ATmega162", "extended fuse write"},
};

} // namespace

TEST(DeviceTableAvrdude, ComparisonSeesValueInWrongByte) {
    // A lock value in the fourth byte fails against an instruction that takes it in the second.
    const std::string theirs = "10101100111111iixxxxxxxxxxxxxxxx";
    EXPECT_NE(Compare("ACFFXX??", "111111UT", theirs, true), "");
    EXPECT_EQ(Compare("AC??XXXX", "111111UT", theirs, true), "");
    // A read whose value byte is not where the chip answers.
    EXPECT_NE(Compare("58XX??XX", "111111UT", "01011000xxxxxxxxxxxxxxxxxxxxxxoo", false), "");
    EXPECT_EQ(Compare("5800XX??", "xxxxxxUT", "01011000xxxxxxxxxxxxxxxxxxxxxxoo", false), "");
    // A read-layout letter on a bit the chip leaves undefined.
    EXPECT_NE(Compare("5800XX??", "xxxxxUUT", "01011000xxxxxxxxxxxxxxxxxxxxxxoo", false), "");
    // A fixed bit sent wrong, and avrdude's 00h for a don't-care byte.
    EXPECT_NE(Compare("ACA0XX??", "IHKDFCBA", "1010110010100001xxxxxxxxiiiiiiii", true), "");
    EXPECT_EQ(Compare("ACA0XX??", "IHKDFCBA", "101011001010000000000000iiiiiiii", true), "");
}

TEST(DeviceTableAvrdude, AgreesWithAvrdudeConf) {
    std::ifstream file(ConfPath, std::ios::binary);
    if (!file) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << ConfPath << " is missing (package avrdude)";
        GTEST_SKIP() << "SKIPPED LOUDLY: " << ConfPath
                     << " is missing; install the avrdude package (scripts/deps)";
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::map<std::string, TConfPart> parts = TConfReader(text.str()).Parts();
    ASSERT_GT(parts.size(), 100u);

    std::set<std::pair<std::string, std::string>> seen;
    for (const TDifference& d : Differences(parts)) {
        seen.insert({d.Device, d.Fact});
        EXPECT_TRUE(Known.count({d.Device, d.Fact})) << d.Device << ": " << d.Fact << ": " << d.Detail;
    }
    for (const auto& k : Known)
        EXPECT_TRUE(seen.count(k)) << "no longer differs: " << k.first << ": " << k.second;
}
