/*
 * Holds one program-wide choice of loop form, wide when available at first use, and ignores
 * requests for a form the processor can't run.
 */
#include "engine/wide_loops.h"

#include "host/cpu_features.h"

namespace {

LoopForm& used()
{
    static LoopForm form = LoopFormAvailable(LoopForm::Wide) ? LoopForm::Wide : LoopForm::Plain;
    return form;
}

}  // namespace

bool LoopFormAvailable(LoopForm form)
{
    return form == LoopForm::Plain || host::hasAvx2();
}

void UseLoopForm(LoopForm form)
{
    if (LoopFormAvailable(form))
        used() = form;
}

bool WideLoops()
{
    return used() == LoopForm::Wide;
}
