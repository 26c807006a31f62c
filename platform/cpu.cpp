// Processor detection at start-up: what CPUID tells, logged, and the values
// the renderers read. CPUID being present means at least a 486; the older
// probes (386, 287 and 387) have nothing to find on a processor that runs this.
#include "platform/cpu_name.h"
#include "platform/memory.h"

#include "host/system_info.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstring>

u8 cpuFamily = 0;
u8 cpuHasMMX = 0;
u8 cpuHasFPU = 0;

namespace {

// Uses memmove, so the two blocks may overlap; callers through memBlockCopy can count on that
// while the pointer still holds this function.
void copyBlock(void* destination, const void* source, size_t count)
{
    std::memmove(destination, source, count);
}

// The names end in a space because they serve as prefixes. cpuProcessorName compares against these
// same texts, so a change to "Intel ", "AMD ", "Cyrix " or "NexGen " here has to be made there
// too. An id that matches no row gives "".
const char* vendorName(const char* id)
{
    static const struct {
        const char* id;
        const char* name;
    } kVendors[] = {
        {"GenuineIntel", "Intel "},
        {"AuthenticAMD", "AMD "},
        {"AMD ISBETTER", "AMD "},
        {"CyrixInstead", "Cyrix "},
        {"UMC UMC UMC ", "United Microelectronics Corporation "},
        {"NexGenDriven", "NexGen "},
    };
    for (const auto& v : kVendors)
        if (!std::strcmp(id, v.id))
            return v.name;
    return "";
}

// The format must take exactly one unsigned value; the result is cut at 63 characters.
std::string numbered(const char* format, u32 value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

MemCopyFn memBlockCopy = copyBlock;

// Builds the name from left to right: maker, processor line, "MMX " where it applies, then
// "processor ". Families 3 and 4 and the default case return early and so skip that shared ending.
// Intel family 6 with MMX and a coprocessor gives "Intel Pentium II processor ".
std::string cpuProcessorName(const char* vendorId, u32 family, u32 model, bool mmx, u8 coprocessor)
{
    const char* vendor = vendorName(vendorId);
    bool intel = !std::strcmp(vendor, "Intel ");
    bool amd = !std::strcmp(vendor, "AMD ");
    bool cyrix = !std::strcmp(vendor, "Cyrix ");
    bool nexgen = !std::strcmp(vendor, "NexGen ");
    std::string name = vendor;
    switch (family) {
    case 3:
        name += "386 processor ";
        if (coprocessor == COPROCESSOR_287)
            name += "with 287 coprocessor unit";
        else if (coprocessor == COPROCESSOR_387)
            name += "with 387 coprocessor unit";
        return name;
    case 4:
        if (cyrix)
            return name + "5x86 processor";
        return name + "486" + (coprocessor ? "DX" : "SX") + " processor ";
    case 5:
        // For AMD the model picks the name: 0 to 5 is K5, 6 and 7 are K6, 8 is K6 3D, and 9
        // upwards is K6+ 3D.
        if (amd)
            name += numbered(model < 6 ? "K5 (Model %u) " : model < 8 ? "K6 (Model %u) " : model == 8 ? "K6 3D (Model %u) " : "K6+ 3D (Model %u) ", model);
        else if (cyrix)
            name += "6x86 ";
        else if (nexgen)
            name += "Nx586 ";
        else
            name += "Pentium ";
        if (mmx)
            name += "MMX ";
        break;
    case 6:
        if (intel && mmx)
            name += "Pentium II ";
        else if (cyrix && mmx)
            name += "M2-MMX ";
        else
            name += mmx ? "Pentium Pro MMX " : "Pentium Pro ";
        break;
    default:
        // Families below 3 also land here and yield the maker's name alone.
        if (family > 6)
            name += numbered("Unknown processor, type %u ", family);
        return name;
    }
    name += "processor ";
    if (!coprocessor)
        name += "(without coprocessor)";
    return name;
}

void cpuDetect()
{
    if (!winUseCpuCheck)
        return;
    u32 regs[4];
    if (!host::cpuid(0, regs)) {
        // Not an x86: nothing is known beyond that.
        logPrintf("CPU: Unknown processor, type %u found", static_cast<unsigned>(cpuFamily));
        logPrintf("CPU: CPUID Not supported, no more information available");
        return;
    }
    char vendorId[13];
    // CPUID leaf 0 gives the vendor text in EBX, EDX, ECX order, hence regs[3] before regs[2]. It
    // is copied now because the second cpuid call overwrites regs.
    std::memcpy(vendorId, &regs[1], 4);
    std::memcpy(vendorId + 4, &regs[3], 4);
    std::memcpy(vendorId + 8, &regs[2], 4);
    vendorId[12] = '\0';
    // These values stand when leaf 1 is not available: a 486 with no feature bits.
    u32 family = 4, model = 0, stepping = 0, features = 0;
    if (regs[0] >= 1 && host::cpuid(1, regs)) {
        // A signature of 0x673 splits into stepping 3, model 7 and family 6.
        stepping = regs[0] & 15;
        model = (regs[0] >> 4) & 15;
        family = (regs[0] >> 8) & 15;
        features = regs[3];
    }
    // Every processor with CPUID that runs this program has its x87 unit.
    u8 coprocessor = COPROCESSOR_PRESENT;
    cpuFamily = static_cast<u8>(family);
    cpuHasFPU = features & 1;
    cpuHasMMX = (features >> 23) & 1;

    logPrintf("CPU: %sfound", cpuProcessorName(vendorId, family, model, cpuHasMMX, coprocessor).c_str());
    logPrintf("CPU: Processor Vendor ID '%s', Family %u, Model %u, Stepping %u", vendorId, family, model, stepping);
    logPrintf("CPU: Processor Features %08X (%sFPU, %sMMX)", features, cpuHasFPU ? "" : "No ", cpuHasMMX ? "" : "No ");
    // Without leaf 1 the features are 0, so a 486 gets its FPU flag here. This comes after the
    // logging, which therefore shows the bit as CPUID reported it.
    if (family == 4 && coprocessor)
        cpuHasFPU = 1;
}
