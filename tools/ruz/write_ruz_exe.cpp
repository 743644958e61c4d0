// write_ruz_exe DIR/: writes the six experimental data-base files of the
// published sets (RUZSets.h) into DIR, for host scripts that import from them.
#include <cstdio>
#include <string>

#include "RUZSets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_ruz_exe DIR/\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    ruzgen::WriteDataBases(dir);
    return 0;
}
