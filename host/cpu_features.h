#pragma once
// What the processor offers the hot loops that have a wide form, asked once.

namespace host {

bool hasAvx2();
// AVX-512 F, BW and VL.
bool hasAvx512();
// AVX-512 F, BW and VBMI: 64 bytes looked up at once in a 256-byte table.
bool hasAvx512Vbmi();

}  // namespace host
