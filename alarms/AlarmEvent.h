#pragma once

#include <QMetaType>
#include <QString>

#include <cmath>

// Something the measurement's record keeps beside its samples: an alarm raised or cleared, the
// stream stopping or coming back, a trigger, or a note of the user. Times are the samples' own.
struct AlarmEvent
{
    enum class Kind { AlarmRaised, AlarmCleared, NoData, DataBack, Trigger, Note };

    double time = 0.0;     // seconds since the epoch, like DeviceStreamData::timeOfMeasurement
    int channel = 0;       // 1 to 4; 0 when the event belongs to no channel
    Kind kind = Kind::Note;
    double value = std::nan("");   // the value that raised it (a cleared alarm: its worst value); NaN: none
    QString text;          // the rule, the note, or what happened

    bool hasValue() const { return !std::isnan(value); }

    // The words of the events file's Event column.
    static const char* kindName(Kind kind)
    {
        switch (kind) {
        case Kind::AlarmRaised: return "alarm raised";
        case Kind::AlarmCleared: return "alarm cleared";
        case Kind::NoData: return "no data";
        case Kind::DataBack: return "data back";
        case Kind::Trigger: return "trigger";
        case Kind::Note: return "note";
        }
        return "";
    }

    // The kind of an Event column's word; false for a word that is none.
    static bool kindFromName(const QString& name, Kind* kind)
    {
        for (Kind k : {Kind::AlarmRaised, Kind::AlarmCleared, Kind::NoData, Kind::DataBack, Kind::Trigger, Kind::Note}) {
            if (name == QLatin1String(kindName(k))) {
                *kind = k;
                return true;
            }
        }
        return false;
    }
};

Q_DECLARE_METATYPE(AlarmEvent)
