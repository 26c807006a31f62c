// Seeds for fuzz_sample: 8-bit delta, 16-bit stereo with an envelope, and a
// stream buffer.
#include "tools/forge/writers/am_writer.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string folder = argv[1];
    forge::AmSample delta;
    // The loop runs from 16 to 200, so it starts after the beginning of the data.
    delta.flags = SAMPLE_DELTA | SAMPLE_LOOP;
    delta.data = forge::synthWave(forge::Wave::triangle, 16, 256, false, 0.5);
    delta.loopStart = 16;
    delta.loopEnd = 200;
    std::ofstream(folder + "/delta", std::ios::binary) << forge::writeSampleAS(delta);

    forge::AmSample stereo = forge::toneSample(forge::Wave::sine, true);
    // Adds to the flags that toneSample has set, where a plain assignment would drop them.
    stereo.flags |= SAMPLE_STEREO | SAMPLE_UNSIGNED;
    // The envelope has to be given a block before the next line can reach its pan member through
    // the arrow.
    stereo.envelope = forge::AmEnvelopeBlock{};
    // Two points take the pan from -8000 at 0 to 8000 at 10.
    stereo.envelope->pan = {ENV_ON | ENV_SUSTAIN, {{0, -8000}, {10, 8000}}, 1, 0, 0, 100};
    std::ofstream(folder + "/stereo", std::ios::binary) << forge::writeSampleAS(stereo);

    forge::AmSample stream;
    stream.flags2 = SAMPLE2_STREAM;
    stream.baseRate = 64;
    // The data has 64 elements, the same number as baseRate, and each is 7.
    stream.data.assign(64, 7);
    std::ofstream(folder + "/stream", std::ios::binary) << forge::writeSampleAS(stream);
    return 0;
}
