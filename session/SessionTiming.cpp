/*
 * Holds one set of timings for the whole process, built with its defaults on first use.
 */
#include "session/SessionTiming.h"

namespace {
SessionTiming& instance()
{
    static SessionTiming timing;
    return timing;
}
} // namespace

const SessionTiming& SessionTiming::current()
{
    return instance();
}

void SessionTiming::setForTesting(const SessionTiming& timing)
{
    instance() = timing;
}
