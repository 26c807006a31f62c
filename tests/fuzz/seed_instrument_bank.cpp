// Seeds for fuzz_instrument_bank: banks of one and of three instruments with
// 8- and 16-bit, looped and enveloped samples, each asked for by the number
// of its first instrument.
#include "tools/forge/writers/am_writer.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    forge::AmSample plain = forge::toneSample(forge::Wave::square);
    forge::AmSample wide = forge::toneSample(forge::Wave::saw, true);
    wide.envelope = forge::AmEnvelopeBlock{};
    wide.envelope->volume = {ENV_ON | ENV_LOOP, {{0, 32767}, {4, 0}, {8, 32767}}, 0, 0, 2, 500};
    std::ofstream(folder + "/one", std::ios::binary) << '\0' << forge::writeBankAI({forge::instrumentOf(0, plain, "one")});
    std::ofstream(folder + "/three", std::ios::binary)
        << '\x05'
        << forge::writeBankAI({forge::instrumentOf(5, plain, "a"), forge::instrumentOf(6, wide, "b"),
                               forge::instrumentOf(7, forge::toneSample(forge::Wave::noise), "c")});
    return 0;
}
