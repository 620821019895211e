#pragma once

#include <QObject>

class SettingsManager;

// Which signals a recording holds starts from the channels in use, so that a first recording
// needs no visit to the Recording page: while nothing at all is selected, the channels that are
// on when the program starts, and those switched on later (by the user, or all at once by a
// configuration from the device or from a file), are selected. A selection that holds anything
// is the user's and is left as it is.
class RecordingSelection : public QObject
{
    Q_OBJECT

public:
    explicit RecordingSelection(SettingsManager* settings, QObject* parent = nullptr);

    // Any of the four channels or the internal temperature is selected.
    static bool anySelected(const SettingsManager& settings);
    // Selects the channels that are on, when nothing is selected.
    void selectChannelsInUse();

private:
    void onChannelSwitched(int channel);

    SettingsManager* m_settings;
    // A configuration switches its channels on one after another: they are selected together.
    bool m_selectPending = false;
};
