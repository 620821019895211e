/*
 * Holds one shared set of timings, built on first use, which setForTesting overwrites in place for
 * all readers.
 */
#include "calibration/CalibrationTiming.h"

namespace {
CalibrationTiming& instance()
{
    static CalibrationTiming timing;
    return timing;
}
} // namespace

const CalibrationTiming& CalibrationTiming::current()
{
    return instance();
}

void CalibrationTiming::setForTesting(const CalibrationTiming& timing)
{
    instance() = timing;
}
