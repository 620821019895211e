#pragma once

#include "alarms/AlarmEvent.h"
#include "alarms/AlarmRule.h"

#include <QList>

#include <array>
#include <vector>

// Checks every sample against the rules at the sample's own time, so an alarm is raised exactly
// on the sample that completes its delay, whatever the rate. A rule's role says what its
// raising means: an alarm (raised and cleared events) or a trigger (one trigger event; it is
// armed again once the alarm would have cleared). A gap in the stream is not a value: a delay
// that was running starts again after it, a crossing must be seen on both sides, and the gap
// itself becomes a "no data" and a "data back" event. Pure code, no clock of its own.
class AlarmEngine
{
public:
    enum class Role { Alarm, Trigger };

    // Samples further apart than this many periods, and at least kMinimumGapSeconds, are a gap.
    static constexpr double kGapPeriods = 10.0;
    static constexpr double kMinimumGapSeconds = 0.5;

    struct ActiveAlarm
    {
        int rule = 0;              // index in rules()
        AlarmRule definition;
        double raisedAt = 0.0;
        double worst = 0.0;        // furthest beyond the level since the condition began
    };

    void setRules(const QList<AlarmRule>& rules, Role role = Role::Alarm);
    void addRule(const AlarmRule& rule, Role role);
    void clearRules();
    int ruleCount() const { return int(m_rules.size()); }
    const AlarmRule& rule(int index) const { return m_rules[size_t(index)].definition; }
    Role role(int index) const { return m_rules[size_t(index)].role; }

    // The nominal rate decides how long a pause is a gap.
    void setRateHz(int rateHz);
    // A new measurement: nothing is pending, nothing raised, no sample seen.
    void restart();

    // The events the sample caused, in rule order; valid until the next call.
    const std::vector<AlarmEvent>& check(double time, const std::array<float, 4>& values);
    // The stream fell silent (the link says so before the next sample can): a "no data" event at
    // the last sample's time, once; "data back" follows with the second sample after it.
    const std::vector<AlarmEvent>& streamStopped();

    bool isSilent() const { return m_silent; }
    bool hasSample() const { return m_haveSample; }
    double lastSampleTime() const { return m_lastTime; }
    // The alarms raised now, in rule order.
    QList<ActiveAlarm> activeAlarms() const;

private:
    struct State
    {
        AlarmRule definition;
        Role role = Role::Alarm;
        bool pending = false;
        double pendingSince = 0.0;
        bool raised = false;
        double raisedAt = 0.0;
        double worst = 0.0;
        bool armed = false;   // crossings only
    };

    void checkRule(State& state, double time, double value);
    void forgetRunningConditions();
    void announceReturn(double time);
    AlarmEvent event(AlarmEvent::Kind kind, const State& state, double time, double value) const;

    std::vector<State> m_rules;
    std::vector<AlarmEvent> m_events;
    double m_gapSeconds = kMinimumGapSeconds;
    bool m_haveSample = false;
    bool m_silent = false;
    bool m_returning = false;   // silent, and the first sample since has come
    double m_lastTime = 0.0;
    double m_stoppedAt = 0.0;   // time of the last sample before the silence
};
