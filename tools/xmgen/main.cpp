// xmgen -- writes a synthetic XM song: xmgen OUT.xm [CHANNELS ORDERS ROWS SPEED BPM]
#include <cstdio>
#include <cstdlib>

#include "harness/synth_song.h"

int main(int argc, char** argv) {
    // Takes either the output path alone, keeping every default, or the path plus all five
    // numbers; any other count is a usage error with status 2.
    if (argc != 2 && argc != 7) {
        std::fprintf(stderr, "usage: xmgen OUT.xm [CHANNELS ORDERS ROWS SPEED BPM]\n");
        return 2;
    }
    int values[5] = {8, 4, 64, 6, 125};
    // Inclusive bounds per argument. Every lower bound is at least 1, so text that atoi cannot
    // read becomes 0 and is rejected: "abc" for ROWS gives 0 < 1.
    const int limits[5][2] = {{1, 32}, {1, 255}, {1, 256}, {1, 31}, {32, 255}};
    for (int i = 0; argc == 7 && i < 5; i++) {
        values[i] = std::atoi(argv[2 + i]);
        if (values[i] < limits[i][0] || values[i] > limits[i][1]) {
            // i + 2 is the argv index of the rejected argument, so ROWS is reported as argument 4.
            std::fprintf(stderr, "xmgen: argument %d out of range %d..%d\n", i + 2, limits[i][0], limits[i][1]);
            return 2;
        }
    }
    const XmBuilder song = synthsong::Compose(values[0], values[1], values[2], values[3], values[4]);
    if (!song.WriteFile(argv[1])) {
        std::fprintf(stderr, "xmgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
