#pragma once
// Memory image of one target memory: a data byte and a status set per address, and the name of
// the file the image came from. Every access is bound-tested.

#include "model/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

class THexList {
public:
    THexList() = default;
    virtual ~THexList() = default;
    // Assignment replaces data, statuses and file name at once, so a load can build its image apart.
    THexList(const THexList&) = default;
    THexList(THexList&&) noexcept = default;
    THexList& operator=(const THexList&) = default;
    THexList& operator=(THexList&&) noexcept = default;

    std::uint32_t Size() const { return static_cast<std::uint32_t>(Data.size()); }
    // Resizes and always clears, also at the same size.
    void SetSize(std::uint32_t n);

    std::uint8_t GetValue(std::uint32_t address) const;
    void SetValue(std::uint32_t address, std::uint8_t value);
    TProgStatus GetStatus(std::uint32_t address) const;
    void SetStatus(std::uint32_t address, TProgStatus status);

    void Clear();
    void MarkAllFailed();
    // Last address of the 16-byte line holding the last non-FFh byte; -1 when none.
    std::int64_t LastUsedAddress() const;
    // Address of the last non-FFh byte plus one; 0 when none.
    std::uint32_t UsedSize() const;

    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& name) { FileName = name; }

    // Writable view of `length` bytes from `offset`, for drivers that move whole pages.
    std::uint8_t* DataPtr(std::uint32_t offset, std::uint32_t length);

protected:
    // Named at run time, so a derived buffer reports its own class.
    virtual const char* ClassName() const { return "THexList"; }

private:
    std::string FileName;
    std::vector<TProgStatus> Status;
    std::vector<std::uint8_t> Data;
};
