// A package catalogue text in its scrambled form, as the scanner reads it:
// a 0 byte, then every byte of the text XORed with the scanner's key.
#pragma once
#include <string>

#include "framework/DefinitionScanner.h"

namespace testsupport {

inline std::string Scrambled(const std::string& text) {
    std::string out(1, '\0');
    for (char c : text)
        out += static_cast<char>(static_cast<unsigned char>(c) ^ DefinitionScanner::kScrambleKey);
    return out;
}

}  // namespace testsupport
