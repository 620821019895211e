/*
 * Turns a stream of timed samples into alarm, trigger and gap events. check() first compares the
 * sample's time with the last one to find a pause, then runs checkRule() on each rule's State.
 * streamStopped() reports a silence without waiting for a sample and sets m_silent, which changes
 * how the next two check() calls treat the pause. Both return the shared m_events, emptied at the
 * start of each call.
 */
#include "alarms/AlarmEngine.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Sample times are sums of periods in floating point: a delay of 100 ms at 1000/s must be
// met by the hundredth period, not the hundred-and-first.
constexpr double kTimeTolerance = 1e-6;

using Kind = AlarmRule::Kind;

// NaN fails each comparison here and in isBackInside(), so it neither raises an alarm nor clears a
// raised one, though it does end a running delay.
bool isBeyond(const AlarmRule& rule, double v)
{
    switch (rule.kind) {
    case Kind::Above: return v > rule.level;
    case Kind::Below: return v < rule.level;
    case Kind::Outside: return v < rule.level || v > rule.high;
    default: return false;
    }
}

// With "> 0.9" and a hysteresis of 0.05 a raised alarm clears at 0.85 or below; 0.88 keeps it
// raised.
bool isBackInside(const AlarmRule& rule, double v)
{
    switch (rule.kind) {
    case Kind::Above: return v <= rule.level - rule.hysteresis;
    case Kind::Below: return v >= rule.level + rule.hysteresis;
    case Kind::Outside: return v >= rule.level + rule.hysteresis && v <= rule.high - rule.hysteresis;
    default: return true;
    }
}

// How far beyond the rule's level a value lies; larger is worse.
double excess(const AlarmRule& rule, double v)
{
    switch (rule.kind) {
    case Kind::Above: return v - rule.level;
    case Kind::Below: return rule.level - v;
    case Kind::Outside: return std::max(rule.level - v, v - rule.high);
    default: return 0.0;
    }
}

} // namespace

void AlarmEngine::setRules(const QList<AlarmRule>& rules, Role role)
{
    clearRules();
    for (const AlarmRule& rule : rules)
        addRule(rule, role);
}

void AlarmEngine::addRule(const AlarmRule& rule, Role role)
{
    State state;
    state.definition = rule;
    state.role = role;
    m_rules.push_back(state);
}

void AlarmEngine::clearRules()
{
    m_rules.clear();
}

void AlarmEngine::setRateHz(int rateHz)
{
    // At 1000 Hz ten periods are 0.01 s, so the 0.5 s floor applies; at 5 Hz the limit is 2 s. A
    // rate of 0 or less counts as 1 Hz, which avoids a division by zero.
    m_gapSeconds = std::max(kMinimumGapSeconds, kGapPeriods / std::max(rateHz, 1));
}

void AlarmEngine::restart()
{
    for (State& state : m_rules) {
        const AlarmRule definition = state.definition;
        const Role role = state.role;
        state = State();
        state.definition = definition;
        state.role = role;
    }
    m_haveSample = false;
    m_silent = false;
    m_returning = false;
    m_lastTime = 0.0;
}

AlarmEvent AlarmEngine::event(AlarmEvent::Kind kind, const State& state, double time, double value) const
{
    AlarmEvent e;
    e.time = time;
    e.channel = state.definition.channel;
    e.kind = kind;
    e.value = value;
    e.text = state.definition.text();
    return e;
}

void AlarmEngine::forgetRunningConditions()
{
    // The raised flag stays as it is: a gap does not clear an alarm, a later sample that is back
    // inside does.
    for (State& state : m_rules) {
        state.pending = false;
        state.armed = false;
    }
}

const std::vector<AlarmEvent>& AlarmEngine::streamStopped()
{
    m_events.clear();
    if (!m_haveSample || m_silent)
        return m_events;
    m_silent = true;
    m_returning = false;
    m_stoppedAt = m_lastTime;
    forgetRunningConditions();
    AlarmEvent e;
    e.time = m_lastTime;
    e.kind = AlarmEvent::Kind::NoData;
    m_events.push_back(e);
    return m_events;
}

void AlarmEngine::announceReturn(double time)
{
    AlarmEvent back;
    back.time = time;
    back.kind = AlarmEvent::Kind::DataBack;
    back.text = QStringLiteral("no data for %1 s").arg(QLocale::c().toString(time - m_stoppedAt, 'f', 3));
    m_events.push_back(back);
}

const std::vector<AlarmEvent>& AlarmEngine::check(double time, const std::array<float, 4>& values)
{
    m_events.clear();
    const bool timeGap = m_haveSample && time - m_lastTime > m_gapSeconds;
    if (m_silent) {
        // The link said the stream stopped. The decoder dates the end of a pause only on the
        // sample after its first one, so the return is announced with the second sample: at its
        // time when the pause lies before it, else at the first one's.
        if (!m_returning) {
            m_returning = true;
            forgetRunningConditions();
        } else {
            // m_lastTime still holds the first sample's time here. At 1000 Hz, with the last
            // sample before the silence at 10 s, samples at 10.001 and 13 s announce the return at
            // 13 s, and so do samples at 13 and 13.001 s; both read "no data for 3.000 s".
            announceReturn(timeGap ? time : m_lastTime);
            if (timeGap)
                forgetRunningConditions();
            m_silent = false;
            m_returning = false;
        }
    } else if (timeGap) {
        // The sample itself reveals the gap, so both events come from this one call: "no data"
        // dated at the last sample, then "data back" at this one.
        AlarmEvent stopped;
        stopped.time = m_lastTime;
        stopped.kind = AlarmEvent::Kind::NoData;
        m_events.push_back(stopped);
        m_stoppedAt = m_lastTime;
        forgetRunningConditions();
        announceReturn(time);
    }
    m_haveSample = true;
    m_lastTime = time;

    // Channels count from 1 and the array from 0, so a rule's channel must lie in 1 to 4.
    for (State& state : m_rules)
        checkRule(state, time, double(values[size_t(state.definition.channel - 1)]));
    return m_events;
}

void AlarmEngine::checkRule(State& state, double time, double v)
{
    const AlarmRule& rule = state.definition;

    if (rule.isCrossing()) {
        // A crossing starts unarmed, so a first sample already past the level fires nothing. For
        // "rises 5 hysteresis 0.5", 4.4 arms it, 5.0 fires, 4.6 leaves it unarmed and 4.4 arms it
        // again.
        const bool rises = rule.kind == Kind::Rises;
        const bool reached = rises ? v >= rule.level : v <= rule.level;
        const bool wentBack = rises ? v < rule.level - rule.hysteresis : v > rule.level + rule.hysteresis;
        if (state.armed && reached) {
            state.armed = false;
            m_events.push_back(event(AlarmEvent::Kind::Trigger, state, time, v));
        } else if (!state.armed && wentBack) {
            state.armed = true;
        }
        return;
    }

    const bool beyond = isBeyond(rule, v);
    if (state.raised) {
        if (excess(rule, v) > excess(rule, state.worst))
            state.worst = v;
        // Between the level and the level less the hysteresis the alarm stays.
        if (!isBackInside(rule, v))
            return;
        state.raised = false;
        state.pending = false;
        // A trigger rule ends here without an event and can then fire again. A cleared alarm
        // reports its worst value, not the current one.
        if (state.role == Role::Alarm)
            m_events.push_back(event(AlarmEvent::Kind::AlarmCleared, state, time, state.worst));
        return;
    }

    if (!beyond) {
        state.pending = false;
        return;
    }
    if (!state.pending) {
        state.pending = true;
        state.pendingSince = time;
        state.worst = v;
    } else if (excess(rule, v) > excess(rule, state.worst)) {
        state.worst = v;
    }
    // The sample that began the condition counts as time zero, so a rule without a delay is raised
    // on that same sample.
    if (time - state.pendingSince < rule.delaySeconds - kTimeTolerance)
        return;
    state.raised = true;
    state.raisedAt = time;
    m_events.push_back(event(state.role == Role::Alarm ? AlarmEvent::Kind::AlarmRaised : AlarmEvent::Kind::Trigger,
                             state, time, v));
}

QList<AlarmEngine::ActiveAlarm> AlarmEngine::activeAlarms() const
{
    QList<ActiveAlarm> active;
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const State& state = m_rules[i];
        if (state.raised && state.role == Role::Alarm)
            active.append({int(i), state.definition, state.raisedAt, state.worst});
    }
    return active;
}
