// Arrays of doubles in the records of the fluid-phase data sets and
// experiments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nexum/BinaryFile.h"
#include "nexum/Variables.h"

namespace regrecord {

// The first n values of v, the empty value where v is shorter.
inline bool WriteDoubles(BinaryFile& f, const std::vector<double>& v, int n) {
    for (int k = 0; k < n; ++k)
        if (!f.WriteDouble(static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : plat::kEmptyValue))
            return false;
    return true;
}

// n values into v, which is made for n entries (the empty value) unless it
// has them already; nothing to read for n <= 0. A count beyond the bytes
// left fails before anything is allocated.
inline bool ReadDoubles(BinaryFile& f, std::vector<double>& v, int n) {
    if (n <= 0) return true;
    if (!f.Fits(n)) return false;
    if (v.size() != static_cast<size_t>(n)) v.assign(static_cast<size_t>(n), plat::kEmptyValue);
    return f.Read(v.data(), static_cast<uint32_t>(n));
}

}  // namespace regrecord
