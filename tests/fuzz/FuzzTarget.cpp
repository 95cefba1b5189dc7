// libFuzzer entry of one target; CORVANTA_FUZZ_TARGET names it (see FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTarget& target = FuzzTargetNamed(CORVANTA_FUZZ_TARGET);
    target.Feed(data, size);
    return 0;
}
