#pragma once
// The processor's identification, decoded from the raw register values of CPUID leaves 0 and 1 so
// that the decoding is the same for the running processor and for any sample.

#include <cstdint>
#include <string>

struct TCpuidLeaf {
    std::uint32_t Eax = 0;
    std::uint32_t Ebx = 0;
    std::uint32_t Ecx = 0;
    std::uint32_t Edx = 0;
};

class TCPUID {
public:
    // A processor without the identification instruction: every figure stays at its default.
    TCPUID() = default;
    TCPUID(const TCpuidLeaf& leaf0, const TCpuidLeaf& leaf1);
    // The running processor; an x86 processor always has the instruction, others never.
    static TCPUID FromProcessor();

    static constexpr const char* VCLVersion = "1.02";

    // EAX, EBX, ECX and EDX of leaf 1.
    std::uint32_t CPUID1() const { return Leaf1.Eax; }
    std::uint32_t CPUID2() const { return Leaf1.Ebx; }
    std::uint32_t CPUID3() const { return Leaf1.Ecx; }
    std::uint32_t CPUID4() const { return Leaf1.Edx; }
    int ProcessorType() const { return Type; }
    int ProcessorFamily() const { return Family; }
    int ProcessorModel() const { return Model; }
    int ProcessorStepping() const { return Stepping; }
    const std::string& ProcessorVendor() const { return Vendor; }
    const std::string& ProcessorDescription() const { return Description; }
    bool HasCPUID() const { return Identified; }
    bool HasFPU() const { return (Leaf1.Edx & (1u << 0)) != 0; }
    bool HasTimeStamp() const { return (Leaf1.Edx & (1u << 4)) != 0; }
    bool HasAPIC() const { return (Leaf1.Edx & (1u << 9)) != 0; }

private:
    TCpuidLeaf Leaf1;
    bool Identified = false;
    int Type = 0;
    int Family = 0;
    int Model = 0;
    int Stepping = 0;
    std::string Vendor = "Unknown Vendor";
    std::string Description = "Not Intel";
};
