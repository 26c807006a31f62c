/*
 * Function-local statics make each table exist by its first use, whatever order static
 * constructors run in.
 */
#include "tools/forge/registry.h"

namespace forge {

std::vector<Dumper>& dumpers()
{
    static std::vector<Dumper> table;
    return table;
}

std::vector<Builder>& builders()
{
    static std::vector<Builder> table;
    return table;
}

}  // namespace forge
