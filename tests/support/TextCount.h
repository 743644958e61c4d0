// Counting the occurrences of a piece of text, as the tests of written
// pictures and reports do.
#pragma once
#include <string>

namespace testsupport {

// The number of places where what starts in text (overlapping ones too).
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace testsupport
