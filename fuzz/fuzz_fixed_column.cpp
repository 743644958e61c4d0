// The fixed-column record reader: each line through the field formats the
// databank readers use, and the input's first line as a format of its own.
#include <string>

#include "FuzzHost.h"
#include "databases/FixedColumnReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    BinaryFile file("", "records.dat");
    if (fuzz::OpenMemory(file, data, size)) {
        FixedColumnReader reader(&file);
        std::string ownFormat;
        for (int line = 0; line < 256 && reader.ReadLine(); ++line) {
            if (line == 0) ownFormat = reader.Line().substr(0, 64);
            Text t1, t2;
            int32_t i1 = 0, i2 = 0, k = 0;
            double d1 = 0.0, d2 = 0.0, d3 = 0.0;
            switch (line % 4) {
                case 0:
                    (void)reader.GetFmt("X2S60S1X1S1I2", &t1, &t2, &t1, &i1);
                    break;
                case 1:
                    (void)reader.GetFmt("I4[mw,tc,pc]4F8e10X2", &i1, &k, &d1, &d2);
                    break;
                case 2:
                    (void)reader.GetFmt("E11e11F11I0S0", &d1, &d2, &d3, &i2, &t1);
                    break;
                default:
                    // Text, int and double targets for any format the data carry.
                    (void)reader.GetFmt(ownFormat.c_str(), &t1, &i1, &d1, &t2, &i2, &d2);
                    break;
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
