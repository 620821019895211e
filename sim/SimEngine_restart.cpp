// A restart of the device that the host is not told of: the supply dips behind a powered hub,
// the USB bridge stays powered, so the port stays open while the firmware starts again from
// permanent memory.
#include "sim/SimEngine.h"

#include "sim/SimCountdown.h"
#include "sim/SimProtocol.h"

#include <utility>

using Sim = DeviceSimulator;

// Called with the lock held when an uploaded table has been taken into working memory.
void SimEngine::armRestartAfterReadBack()
{
    if (m_calibFault == Sim::CalibrationFault::RestartAfterReadBack && SimCountdown::take(m_calibFaultCount))
        m_restartArmed = true;
}

// The table that followed the upload (its read-back) is on its way: the dip comes after it.
void SimEngine::noteTableSent()
{
    if (std::exchange(m_restartArmed, false))
        m_restartWhenSent = true;
}

// Once the table has gone into the line, so the host receives it whole.
void SimEngine::restartWhenSent()
{
    if (!m_restartWhenSent || !m_out.isEmpty())
        return;
    m_restartWhenSent = false;
    reboot(SimProtocol::ResetPowerOn);
}
