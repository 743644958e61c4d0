// Arrays of doubles in the records of the fluid-phase data sets and
// experiments.
#pragma once
#include <cstddef>
#include <vector>

#include "nexum/BinaryFile.h"

namespace regrecord {

// The first n values of v, the empty value where v is shorter.
inline bool WriteDoubles(BinaryFile& f, const std::vector<double>& v, int n) {
    for (int k = 0; k < n; ++k)
        if (!f.WriteDouble(static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : -32767.0))
            return false;
    return true;
}

}  // namespace regrecord
