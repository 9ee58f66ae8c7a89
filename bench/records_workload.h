// The record benchmarks' workload: records under 4-byte keys, each a level
// of ten field values of 8 to 40 bytes keyed by field id, in files of a
// folder of the Linux side (drive Z:).
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "toolbox/file_spec.h"

namespace workload {

constexpr int kFields = 10;
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Field values: 8 to 40 bytes, fixed by record and field; length-prefixed.
inline std::array<uint8_t, 256> FieldValue(uint32_t id, int field) {
    std::array<uint8_t, 256> v;
    const size_t len = 8 + (id * 7 + uint32_t(field) * 13) % 33;
    v[0] = uint8_t(len);
    for (size_t i = 0; i < len; ++i) v[1 + i] = uint8_t('a' + (id + uint32_t(field) + i) % 26);
    return v;
}

inline std::array<uint8_t, 4> RecordKey(uint32_t id) {
    return {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
}

// A local file of the folder dir.
inline FileSpec Spec(const std::filesystem::path& dir, const std::string& name) {
    FileSpec spec{};
    std::string folder = "Z:" + dir.string() + "/";
    std::replace(folder.begin(), folder.end(), '/', '\\');
    spec.bytes[0] = uint8_t(name.size());
    std::memcpy(spec.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&spec, kFileSpecLocal);
    SetFileSpecFolder(&spec, folder);
    return spec;
}

}  // namespace workload
