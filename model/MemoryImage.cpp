#include "model/MemoryImage.h"

#include "model/HexConversions.h"

#include <algorithm>

static EISPException OutOfRange(const std::string& prefix, std::uint32_t address, const char* suffix) {
    return EISPException(prefix + IntToHex(address, 8) + suffix, "", "");
}

void THexList::SetSize(std::uint32_t n) {
    Data.assign(n, 0xFF);
    Status.assign(n, ps_normal);
}

std::uint8_t THexList::GetValue(std::uint32_t address) const {
    if (address >= Size())
        throw OutOfRange(std::string(ClassName()) + ":GetValue:", address, " out of range");
    return Data[address];
}

void THexList::SetValue(std::uint32_t address, std::uint8_t value) {
    if (address >= Size()) throw OutOfRange("Set Value of Address: ", address, " out of range");
    Data[address] = value;
}

TProgStatus THexList::GetStatus(std::uint32_t address) const {
    if (address >= Size()) throw OutOfRange("Get Status of Address: ", address, " out of range");
    return Status[address];
}

void THexList::SetStatus(std::uint32_t address, TProgStatus status) {
    if (address >= Size()) throw OutOfRange("Set Status of Address: ", address, " out of range");
    Status[address] = status;
}

void THexList::Clear() {
    std::fill(Data.begin(), Data.end(), 0xFF);
    std::fill(Status.begin(), Status.end(), ps_normal);
}

void THexList::MarkAllFailed() {
    std::fill(Status.begin(), Status.end(), ps_failed);
}

std::int64_t THexList::LastUsedAddress() const {
    const std::uint32_t used = UsedSize();
    if (used == 0) return -1;
    // The line's last address, but never past the buffer for sizes that are not multiples of 16.
    const std::uint32_t lineEnd = (used - 1) | 0x0F;
    return lineEnd < Size() ? lineEnd : Size() - 1;
}

std::uint32_t THexList::UsedSize() const {
    for (std::uint32_t a = Size(); a > 0; --a)
        if (Data[a - 1] != 0xFF) return a;
    return 0;
}

std::uint8_t* THexList::DataPtr(std::uint32_t offset, std::uint32_t length) {
    if (offset > Size() || length > Size() - offset)
        throw OutOfRange("Data Pointer of Address: ", offset, " out of range");
    return Data.data() + offset;
}
