#include "programmer/CPUID.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

struct TModelText {
    int Model;
    const char* Text;
};

constexpr TModelText Models486[] = {
    {0, " DX"}, {1, " DX"}, {2, " SX"}, {3, " DX2"}, {4, " SL"}, {5, " SX2"}, {7, " DX2 WriteBack"},
    {8, " DX4"}};
constexpr TModelText ModelsPentium[] = {{1, " 60/66 Mhz"},
                                        {2, " 75-200 Mhz"},
                                        {3, " (486 - Pentuim)"},
                                        {4, " MMX 166/200 Mhz"},
                                        {6, " (75,90,100,120,133)"}};
constexpr TModelText ModelsP6[] = {
    {1, "Intel Pentium Pro"}, {3, "Intel Pentium II"}, {5, "Intel Pentium P6"}};

template <std::size_t N> const char* TextOf(const TModelText (&table)[N], int model, const char* other) {
    for (const TModelText& m : table)
        if (m.Model == model) return m.Text;
    return other;
}

std::string Describe(int family, int model, int type) {
    const char* overdrive = type == 1 ? " Overdrive" : "";
    switch (family) {
    case 4:
        return std::string("Intel 486") + overdrive + TextOf(Models486, model, "");
    case 5:
        return std::string("Intel Pentium") + overdrive + TextOf(ModelsPentium, model, "");
    case 6:
        return std::string(TextOf(ModelsP6, model, "Unknown Type")) + overdrive;
    default:
        return family > 6 ? "Unknown Pentium model" : "Unknown Type";
    }
}

void AppendBytes(std::string& s, std::uint32_t r) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((r >> (8 * i)) & 0xFF);
}

}  // namespace

TCPUID::TCPUID(const TCpuidLeaf& leaf0, const TCpuidLeaf& leaf1) : Leaf1(leaf1), Identified(true) {
    Type = static_cast<int>((leaf1.Eax >> 12) & 0x3);
    Family = static_cast<int>((leaf1.Eax >> 8) & 0xF);
    Model = static_cast<int>((leaf1.Eax >> 4) & 0xF);
    Stepping = static_cast<int>(leaf1.Eax & 0xF);
    Vendor.clear();
    AppendBytes(Vendor, leaf0.Ebx);
    AppendBytes(Vendor, leaf0.Edx);
    AppendBytes(Vendor, leaf0.Ecx);
    Description = Describe(Family, Model, Type);
}

TCPUID TCPUID::FromProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    TCpuidLeaf leaf0, leaf1;
    if (__get_cpuid(0, &leaf0.Eax, &leaf0.Ebx, &leaf0.Ecx, &leaf0.Edx) &&
        __get_cpuid(1, &leaf1.Eax, &leaf1.Ebx, &leaf1.Ecx, &leaf1.Edx))
        return TCPUID(leaf0, leaf1);
#endif
    return TCPUID();
}
