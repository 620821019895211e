/*
 * Holds the user's alarms, trigger and capture options, and keeps them in step with an INI file
 * and the monitor. An accepted edit to the rules changes the member, saves the whole group,
 * applies the rules to the monitor and then emits changed(). Capture options are saved and
 * announced the same way but not passed to the monitor, which takes only rules here.
 */
#include "session/AlarmSetup.h"

#include "session/AlarmMonitor.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Shared by load() and save(). Renaming a key leaves the user's stored value unread, and load()
// falls back to its default.
const QLatin1String kGroup("alarms");
const QLatin1String kRulesKey("rules");
const QLatin1String kEnabledKey("enabled");
const QLatin1String kOnTriggerKey("record_on_trigger");
const QLatin1String kTriggerKey("trigger");
const QLatin1String kPreKey("pre_seconds");
const QLatin1String kPostKey("post_seconds");
const QLatin1String kRetriggerKey("retrigger_counts");

} // namespace

AlarmSetup::AlarmSetup(QString settingsFile, AlarmMonitor* monitor, QObject* parent)
    : QObject(parent)
    , m_file(std::move(settingsFile))
    , m_monitor(monitor)
{
}

// Replaces everything held, but doesn't save: a dropped rule stays in the file until the next edit
// rewrites the group.
void AlarmSetup::load()
{
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    const QStringList rules = ini.value(kRulesKey).toStringList();
    // Pairs with the rules by position. Only "off" disables, so a missing entry counts as enabled:
    // three rules with the single entry "off" load as off, on, on.
    const QStringList enabled = ini.value(kEnabledKey).toStringList();
    m_alarms.clear();
    for (int i = 0; i < rules.size(); ++i) {
        const AlarmRule::Parsed parsed = AlarmRule::parse(rules[i]);
        // A rule edited by hand into something unreadable is dropped, not guessed at.
        if (parsed.ok() && !parsed.rule.isCrossing())
            m_alarms.append({parsed.rule, enabled.value(i) != QLatin1String("off")});
    }
    m_onTrigger = ini.value(kOnTriggerKey, false).toBool();
    const AlarmRule::Parsed trigger = AlarmRule::parse(ini.value(kTriggerKey).toString());
    // A missing or unreadable trigger becomes none, and apply() then sets no trigger even with
    // recording on trigger switched on.
    m_trigger = trigger.ok() ? std::optional<AlarmRule>(trigger.rule) : std::nullopt;
    // A missing key gives 10 seconds and a negative number gives 0. Only the time before the
    // trigger has an upper limit.
    m_capture.preSeconds = std::clamp(ini.value(kPreKey, 10.0).toDouble(), 0.0, TriggerCapture::kMaximumPreSeconds);
    m_capture.postSeconds = std::max(ini.value(kPostKey, 10.0).toDouble(), 0.0);
    m_capture.retrigger = ini.value(kRetriggerKey, false).toBool() ? TriggerCapture::Retrigger::Count
                                                                   : TriggerCapture::Retrigger::Extend;
    ini.endGroup();
    apply();
    emit changed();
}

void AlarmSetup::save() const
{
    QSettings ini(m_file, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    QStringList rules;
    QStringList enabled;
    // Disabled alarms are written too, so both lists keep equal length and load() can pair them
    // again.
    for (const Entry& entry : m_alarms) {
        rules.append(entry.rule.text());
        enabled.append(entry.enabled ? QStringLiteral("on") : QStringLiteral("off"));
    }
    ini.setValue(kRulesKey, rules);
    ini.setValue(kEnabledKey, enabled);
    ini.setValue(kOnTriggerKey, m_onTrigger);
    ini.setValue(kTriggerKey, triggerText());
    ini.setValue(kPreKey, m_capture.preSeconds);
    ini.setValue(kPostKey, m_capture.postSeconds);
    ini.setValue(kRetriggerKey, m_capture.retrigger == TriggerCapture::Retrigger::Count);
    ini.endGroup();
}

// setRules() forgets what is pending or raised under all rules, not just the edited one. Switching
// off one alarm therefore also resets the others, which have to be raised anew.
void AlarmSetup::apply()
{
    QList<AlarmRule> alarms;
    for (const Entry& entry : m_alarms) {
        if (entry.enabled)
            alarms.append(entry.rule);
    }
    QList<AlarmRule> triggers;
    if (m_onTrigger && m_trigger)
        triggers.append(*m_trigger);
    m_monitor->setRules(alarms, triggers);
}

QString AlarmSetup::captureProgressText() const
{
    const TriggerCapture* capture = m_monitor->capture();
    if (!capture->isArmed())
        return QString();
    if (!capture->isRunning())
        return tr("Waiting for the trigger %1 (%2 captures written)").arg(triggerText()).arg(capture->capturesStarted());
    // The two-string arg() fills both places in one pass, so a "%2" inside the file name isn't
    // taken for a place marker.
    return tr("Capturing to %1 after the trigger %2").arg(QFileInfo(capture->currentPath()).fileName(), triggerText());
}

// Returns an empty string on success, otherwise the reason, with the list and the file left
// untouched.
QString AlarmSetup::addAlarm(const QString& text)
{
    const AlarmRule::Parsed parsed = AlarmRule::parse(text);
    if (!parsed.ok())
        return parsed.error;
    // The same test as in load(); an alarm accepted here without it would vanish at the next load.
    if (parsed.rule.isCrossing())
        return tr("a crossing (\"rises\", \"falls\") starts a recording on trigger; an alarm needs >, < or outside");
    m_alarms.append({parsed.rule, true});
    save();
    apply();
    emit changed();
    return {};
}

void AlarmSetup::setAlarmEnabled(int index, bool enabled)
{
    // An unchanged state returns early, which also spares the raised alarms the reset that apply()
    // brings.
    if (index < 0 || index >= m_alarms.size() || m_alarms[index].enabled == enabled)
        return;
    m_alarms[index].enabled = enabled;
    save();
    apply();
    emit changed();
}

void AlarmSetup::removeAlarm(int index)
{
    if (index < 0 || index >= m_alarms.size())
        return;
    m_alarms.removeAt(index);
    save();
    apply();
    emit changed();
}

void AlarmSetup::setRecordsOnTrigger(bool onTrigger)
{
    if (onTrigger == m_onTrigger)
        return;
    m_onTrigger = onTrigger;
    save();
    apply();
    emit changed();
}

// Unlike addAlarm(), this accepts crossings as well as levels. The trigger is stored even while
// recording on trigger is off, and a text that doesn't parse leaves the previous one in place.
QString AlarmSetup::setTriggerText(const QString& text)
{
    const AlarmRule::Parsed parsed = AlarmRule::parse(text);
    if (!parsed.ok())
        return parsed.error;
    m_trigger = parsed.rule;
    save();
    apply();
    emit changed();
    return {};
}

// Keeps the same limits as load(), so saved values come back unchanged. Without apply(), raised
// alarms survive a change of these options.
void AlarmSetup::setCaptureOptions(const TriggerCapture::Options& options)
{
    m_capture.preSeconds = std::clamp(options.preSeconds, 0.0, TriggerCapture::kMaximumPreSeconds);
    m_capture.postSeconds = std::max(options.postSeconds, 0.0);
    m_capture.retrigger = options.retrigger;
    save();
    emit changed();
}
