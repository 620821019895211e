#pragma once

#include <QString>

// One rule on one channel, written the same way everywhere (window, recorder, README):
//
//   CHANNEL > LEVEL [for TIME] [hysteresis H]        above a level
//   CHANNEL < LEVEL [for TIME] [hysteresis H]        below a level
//   CHANNEL outside LOW..HIGH [for TIME] [hysteresis H]
//   CHANNEL rises LEVEL [hysteresis H]               a crossing upwards (a trigger)
//   CHANNEL falls LEVEL [hysteresis H]               a crossing downwards (a trigger)
//
// TIME is a number with ms, s or min. A level condition must hold for TIME before the alarm is
// raised; it clears once the value is back inside by H. A crossing fires when the value reaches
// the level and is armed again only after it has gone back past the level by H.
struct AlarmRule
{
    enum class Kind { Above, Below, Outside, Rises, Falls };

    int channel = 1;           // 1 to 4
    Kind kind = Kind::Above;
    double level = 0.0;        // the band's low end for Outside
    double high = 0.0;         // the band's high end (Outside only)
    double delaySeconds = 0.0;
    double hysteresis = 0.0;

    bool isCrossing() const { return kind == Kind::Rises || kind == Kind::Falls; }

    // The rule as it is written, in a canonical spelling: "1 > 0.9 for 100ms hysteresis 0.05".
    QString text() const;

    struct Parsed;
    // Reads a rule; a rule that cannot be read comes back with a message naming the part.
    static Parsed parse(const QString& text);

    friend bool operator==(const AlarmRule&, const AlarmRule&) = default;
};

struct AlarmRule::Parsed
{
    AlarmRule rule;
    QString error;   // empty when the rule was read
    bool ok() const { return error.isEmpty(); }
};
