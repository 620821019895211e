/*
 * Keeps the recording selection filled from the channels in use. Each channel-enable signal ends
 * in onChannelSwitched, which queues a single pass of selectChannelsInUse for the next turn of the
 * event loop. The constructor only connects the signals, so channels already on are picked up by a
 * direct call to selectChannelsInUse.
 */
#include "session/RecordingSelection.h"

#include "settings/SettingsManager.h"

namespace {
constexpr int kChannelCount = 4;
}

RecordingSelection::RecordingSelection(SettingsManager* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(m_settings, &SettingsManager::ain_enable_1Changed, this, [this] { onChannelSwitched(1); });
    connect(m_settings, &SettingsManager::ain_enable_2Changed, this, [this] { onChannelSwitched(2); });
    connect(m_settings, &SettingsManager::ain_enable_3Changed, this, [this] { onChannelSwitched(3); });
    connect(m_settings, &SettingsManager::ain_enable_4Changed, this, [this] { onChannelSwitched(4); });
}

bool RecordingSelection::anySelected(const SettingsManager& settings)
{
    for (int channel = 1; channel <= kChannelCount; ++channel)
        if (settings.save_ain_enable(channel))
            return true;
    return settings.save_temperature_enable();
}

void RecordingSelection::selectChannelsInUse()
{
    // Tested again here because something may have been selected between the queued request and
    // this pass.
    if (anySelected(*m_settings))
        return;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        if (m_settings->ain_enable(channel))
            m_settings->setSave_ain_enable(channel, true);
}

void RecordingSelection::onChannelSwitched(int channel)
{
    // Switching a channel off leaves the selection alone (the Recording page unticks it).
    if (!m_settings->ain_enable(channel) || m_selectPending || anySelected(*m_settings))
        return;
    // While this is set, further switches queue nothing: three channels turned on in one go give
    // one pass that selects all three.
    m_selectPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a later switch can queue a new pass.
            m_selectPending = false;
            selectChannelsInUse();
        },
        Qt::QueuedConnection);
}
