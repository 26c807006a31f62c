#pragma once
// The engine's hot loops that have a wide form beside the plain one (eight
// or more candidates or pixels a step): the colour search and the light
// map's blocks. Both forms give the same results. The wide one, which needs
// AVX2 and takes AVX-512 where the processor has it, is used from the start
// where it can be; the tests run each.

enum class LoopForm { Plain, Wide };
bool LoopFormAvailable(LoopForm form);
// Makes an available form the one used.
void UseLoopForm(LoopForm form);
bool WideLoops();
