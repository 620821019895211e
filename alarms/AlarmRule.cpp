/*
 * Reads alarm rules from text and writes them back in one spelling. parse() splits the text into
 * tokens, reads channel, condition and level by position, then takes the options as pairs of word
 * and argument, stopping with a message at the first part it cannot accept. text() goes the other
 * way with numberText() and durationText(). Both directions use the C locale for numbers.
 */
#include "alarms/AlarmRule.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

QString tr(const char* text)
{
    // AlarmRule is not a QObject and has no tr() of its own, so the translation context is passed
    // by name.
    return QCoreApplication::translate("AlarmRule", text);
}

// Numbers in a rule are written with a decimal point whatever the user's locale is, so a
// rule means the same on every computer.
bool readNumber(const QString& token, double* value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(token, &ok);
    // A level must be finite to be compared, so infinities and NaN are refused. On failure *value
    // keeps what it had.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool readDuration(const QString& token, double* seconds)
{
    // The unit is required and no sign or space is allowed, so "100", "-1s" and "1 s" are refused;
    // a delay read here is thereby never negative.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)(ms|s|min)$"));
    const QRegularExpressionMatch match = pattern.match(token);
    if (!match.hasMatch())
        return false;
    double v = 0.0;
    if (!readNumber(match.captured(1), &v))
        return false;
    const QString unit = match.captured(2);
    *seconds = unit == QLatin1String("ms") ? v / 1000.0 : unit == QLatin1String("min") ? v * 60.0 : v;
    return true;
}

QString numberText(double v)
{
    // Twelve digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
    return QLocale::c().toString(v, 'g', 12);
}

QString durationText(double seconds)
{
    const double ms = seconds * 1000.0;
    // Minutes or seconds are used only when they come out whole: 120 s becomes 2min, 90 s stays
    // 90s, 1.5 s becomes 1500ms.
    if (seconds >= 60.0 && std::fmod(seconds, 60.0) == 0.0)
        return numberText(seconds / 60.0) + QLatin1String("min");
    if (seconds >= 1.0 && std::fmod(ms, 1000.0) == 0.0)
        return numberText(seconds) + QLatin1Char('s');
    return numberText(ms) + QLatin1String("ms");
}

// "1>0.9" reads like "1 > 0.9".
QStringList tokens(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('>'), QLatin1String(" > "));
    spaced.replace(QLatin1Char('<'), QLatin1String(" < "));
    return spaced.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

QString AlarmRule::text() const
{
    QString out = QString::number(channel) + QLatin1Char(' ');
    switch (kind) {
    case Kind::Above: out += QLatin1String("> ") + numberText(level); break;
    case Kind::Below: out += QLatin1String("< ") + numberText(level); break;
    case Kind::Outside: out += QLatin1String("outside ") + numberText(level) + QLatin1String("..") + numberText(high); break;
    case Kind::Rises: out += QLatin1String("rises ") + numberText(level); break;
    case Kind::Falls: out += QLatin1String("falls ") + numberText(level); break;
    }
    // Options at zero are left out and the delay comes before the hysteresis, so the text does not
    // depend on the order in which the options were typed.
    if (delaySeconds > 0.0)
        out += QLatin1String(" for ") + durationText(delaySeconds);
    if (hysteresis > 0.0)
        out += QLatin1String(" hysteresis ") + numberText(hysteresis);
    return out;
}

AlarmRule::Parsed AlarmRule::parse(const QString& text)
{
    Parsed result;
    AlarmRule& rule = result.rule;
    const QStringList parts = tokens(text);
    // Returns a copy of the shared result, whose rule may be partly filled in by then; callers
    // must look at ok() before using it.
    auto fail = [&](const QString& message) {
        result.error = message;
        return result;
    };

    if (parts.isEmpty())
        return fail(tr("the rule is empty; write it like 1 > 0.9 for 100ms hysteresis 0.05"));

    bool ok = false;
    rule.channel = parts[0].toInt(&ok, 10);
    if (!ok || rule.channel < 1 || rule.channel > 4)
        return fail(tr("cannot read the channel \"%1\": a rule starts with the channel 1, 2, 3 or 4").arg(parts[0]));

    if (parts.size() < 2)
        return fail(tr("the condition is missing after the channel: write >, <, outside, rises or falls"));
    const QString& op = parts[1];
    if (op == QLatin1String(">"))
        rule.kind = Kind::Above;
    else if (op == QLatin1String("<"))
        rule.kind = Kind::Below;
    else if (op == QLatin1String("outside"))
        rule.kind = Kind::Outside;
    else if (op == QLatin1String("rises"))
        rule.kind = Kind::Rises;
    else if (op == QLatin1String("falls"))
        rule.kind = Kind::Falls;
    else
        return fail(tr("cannot read the condition \"%1\": write >, <, outside, rises or falls").arg(op));

    if (parts.size() < 3)
        return fail(rule.kind == Kind::Outside ? tr("the band is missing after \"outside\": write it like 4.5..5.5")
                                               : tr("the level is missing after \"%1\"").arg(op));
    const QString& value = parts[2];
    if (rule.kind == Kind::Outside) {
        // The band must be one token: "4.5..5.5" gives the two ends, while "4.5 .. 5.5" leaves
        // only "4.5" here and is refused.
        const QStringList ends = value.split(QLatin1String(".."));
        if (ends.size() != 2 || !readNumber(ends[0], &rule.level) || !readNumber(ends[1], &rule.high))
            return fail(tr("cannot read the band \"%1\": write it as LOW..HIGH, for example 4.5..5.5").arg(value));
        // With the ends swapped, every number would lie outside the band.
        if (rule.level >= rule.high)
            return fail(tr("the band \"%1\" is empty: its low end must be below its high end").arg(value));
    } else if (!readNumber(value, &rule.level)) {
        return fail(tr("cannot read the level \"%1\" as a number (with a decimal point, like 0.9)").arg(value));
    }

    bool haveDelay = false;
    bool haveHysteresis = false;
    // Options start after channel, condition and level, so in "1 > 0.9 for 100ms hysteresis 0.05"
    // i is 3 at "for" and 5 at "hysteresis". Either order works, each at most once.
    for (int i = 3; i < parts.size(); i += 2) {
        const QString& word = parts[i];
        const bool isFor = word == QLatin1String("for");
        const bool isHysteresis = word == QLatin1String("hysteresis");
        if (!isFor && !isHysteresis)
            return fail(tr("cannot read \"%1\": only \"for TIME\" and \"hysteresis NUMBER\" may follow the level")
                            .arg(word));
        if ((isFor && haveDelay) || (isHysteresis && haveHysteresis))
            return fail(tr("\"%1\" is given twice").arg(word));
        if (i + 1 >= parts.size())
            return fail(isFor ? tr("the time is missing after \"for\": write it like 100ms, 2s or 1min")
                              : tr("the number is missing after \"hysteresis\""));
        const QString& argument = parts[i + 1];
        if (isFor) {
            if (rule.isCrossing())
                return fail(tr("cannot read \"for\" here: a crossing (\"%1\") fires at once and takes no time").arg(op));
            if (!readDuration(argument, &rule.delaySeconds))
                return fail(tr("cannot read the time \"%1\": write it like 100ms, 2s or 1min").arg(argument));
            haveDelay = true;
        } else {
            // For the band 4.5..5.5 a hysteresis of 0.5 is refused because clearing would need
            // exactly 5.0; 0.4 leaves 4.9 to 5.1 to clear in.
            if (!readNumber(argument, &rule.hysteresis) || rule.hysteresis < 0.0)
                return fail(tr("cannot read the hysteresis \"%1\": write a number of 0 or more").arg(argument));
            // Inside the band by that much from both ends must still leave some band.
            if (rule.kind == Kind::Outside && 2.0 * rule.hysteresis >= rule.high - rule.level)
                return fail(tr("the hysteresis \"%1\" is too large for the band: the alarm could never clear")
                                .arg(argument));
            haveHysteresis = true;
        }
    }
    return result;
}
