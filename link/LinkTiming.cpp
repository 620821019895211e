/*
 * Keeps one process-wide set of timings, built with the defaults on first access.
 */
#include "link/LinkTiming.h"

namespace {
LinkTiming& instance()
{
    static LinkTiming timing;
    return timing;
}
} // namespace

const LinkTiming& LinkTiming::current()
{
    return instance();
}

void LinkTiming::setForTesting(const LinkTiming& timing)
{
    instance() = timing;
}
