/*
 * Turns the recorder's command line into a RecordOptions or one line of error text, and writes the
 * usage text from the same table. parse() goes through the arguments from left to right, finds the
 * row of each and lets the row's function check and store the value; the first error ends the
 * parse. Rules that join several options wait until the whole line is read, so options may come in
 * any order. Whether a named file can be read is left to the code that uses the options.
 */
#include "record/RecordOptions.h"

#include "InfluxTarget.h"
#include "MqttConstants.h"
#include "MqttTarget.h"

#include <QLocale>

#include <cmath>
#include <functional>

namespace {

using Apply = std::function<QString(RecordOptions&, const QString&)>;

// One option: its spelling, its usage text and what it does with its value. A null valueName makes
// parse() refuse a value and call apply with an empty string.
struct OptionRow
{
    const char* name;
    const char* valueName;   // nullptr: a switch without a value
    const char* help;
    Apply apply;             // returns an error text, empty when the value is good
    bool repeatable = false;
};

// Shared by --alarm and --trigger. A rule is appended after both checks, so the list holds good
// rules in the order given; "1 rises 2.5" is taken for --trigger, while --alarm passes
// crossingAllowed as false and gets the error.
QString parseRule(QList<AlarmRule>& rules, const char* name, const QString& value, bool crossingAllowed)
{
    const AlarmRule::Parsed parsed = AlarmRule::parse(value);
    if (!parsed.ok())
        return QStringLiteral("%1 \"%2\": %3").arg(QLatin1String(name), value, parsed.error);
    if (!crossingAllowed && parsed.rule.isCrossing())
        return QStringLiteral("%1 \"%2\": a crossing fires a trigger, not an alarm; give it with --trigger")
            .arg(QLatin1String(name), value);
    rules.append(parsed.rule);
    return {};
}

// Both bounds are allowed: --pre takes 0 and 600, and refuses 600.5. The target keeps its default
// when the value is bad.
QString parseCaptureSeconds(double& target, const char* name, const QString& value, double maximum)
{
    bool ok = false;
    const double seconds = QLocale::c().toDouble(value, &ok);
    // A NaN compares false with both bounds and would pass them, hence the finite check.
    if (!ok || !std::isfinite(seconds) || seconds < 0.0 || seconds > maximum)
        return QStringLiteral("%1 must be a number of seconds from 0 to %2 (got \"%3\")")
            .arg(QLatin1String(name)).arg(maximum).arg(value);
    target = seconds;
    return {};
}

// The number must equal an entry of kRates: 250 is refused, not rounded. The message spells the
// rates out by hand, so it has to change along with kRates.
QString parseRate(RecordOptions& options, const QString& value)
{
    bool ok = false;
    const int rate = value.toInt(&ok, 10);
    if (ok && std::find(RecordArguments::kRates.begin(), RecordArguments::kRates.end(), rate)
                  != RecordArguments::kRates.end()) {
        options.rateHz = rate;
        return {};
    }
    return QStringLiteral("--rate must be one of 1000, 500, 200, 100, 50, 20, 4 (got \"%1\")").arg(value);
}

// Zero is refused, unlike for --pre and --post, and there is no upper limit.
QString parseSeconds(RecordOptions& options, const QString& value)
{
    bool ok = false;
    const double seconds = QLocale::c().toDouble(value, &ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0.0)
        return QStringLiteral("--seconds must be a number of seconds above 0 (got \"%1\")").arg(value);
    options.seconds = seconds;
    return {};
}

// The value counts units of 1024 * 1024 bytes: 20 becomes 20971520 and 0.5 becomes 524288. The
// largest value gives 2^40 bytes, far inside a qint64, so the conversion cannot overflow.
QString parseDiskReserve(RecordOptions& options, const QString& value)
{
    constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
    constexpr double kMostMegabytes = 1024.0 * 1024.0;   // a terabyte: more is a typing slip
    bool ok = false;
    const double megabytes = QLocale::c().toDouble(value, &ok);
    if (!ok || !std::isfinite(megabytes) || megabytes < 0.0 || megabytes > kMostMegabytes)
        return QStringLiteral("--disk-reserve must be a number of megabytes from 0 to %1 (got \"%2\")")
            .arg(qint64(kMostMegabytes))
            .arg(value);
    options.diskReserveBytes = qint64(megabytes * kBytesPerMegabyte);
    return {};
}

// Number n sets element n - 1: "1, 3" gives {true, false, true, false}, and a repeated number
// changes nothing. An empty item is no number, so "" and "1,,2" are errors and a good value
// chooses at least one channel.
QString parseChannels(RecordOptions& options, const QString& value)
{
    std::array<bool, 4> chosen{};
    const QStringList items = value.split(QLatin1Char(','));
    for (const QString& item : items) {
        bool ok = false;
        const int channel = item.trimmed().toInt(&ok, 10);
        if (!ok || channel < 1 || channel > 4)
            return QStringLiteral("--channels takes channel numbers 1 to 4 separated by commas (got \"%1\")").arg(value);
        chosen[channel - 1] = true;
    }
    options.channels = chosen;
    return {};
}

// The URL is parsed here to report a bad one early, and the target is dropped. The text itself is
// kept, and RecordPublishing::start() parses it again when it adds the password and the other
// options.
QString parsePublish(RecordOptions& options, const QString& value)
{
    MqttTarget target;
    QString error;
    if (!MqttTarget::parseUrl(value, &target, &error))
        return error;
    options.publish = value;
    return {};
}

QString parseInflux(RecordOptions& options, const QString& value)
{
    InfluxTarget target;
    QString error;
    if (!InfluxTarget::parseUrl(value, &target, &error))
        return error;
    options.influx = value;
    return {};
}

// The cleaned name is what gets stored, so it can differ from the typed one without an error; the
// option fails when cleaning leaves nothing.
QString parseDeviceName(RecordOptions& options, const QString& value)
{
    options.deviceName = MqttTarget::cleanDeviceName(value);
    if (options.deviceName.isEmpty())
        return QStringLiteral("--device takes letters, digits, '-', '_' and '.' (got \"%1\")").arg(value);
    return {};
}

QString parseCatchUp(RecordOptions& options, const QString& value)
{
    bool ok = false;
    const double speed = QLocale::c().toDouble(value, &ok);
    if (!ok || !std::isfinite(speed) || speed < MqttConstants::kMinCatchUpSpeed || speed > MqttConstants::kMaxCatchUpSpeed)
        return QStringLiteral("--catch-up must be a number from %1 to %2 (got \"%3\")")
            .arg(MqttConstants::kMinCatchUpSpeed)
            .arg(MqttConstants::kMaxCatchUpSpeed)
            .arg(value);
    options.catchUpSpeed = speed;
    return {};
}

// An empty text field means "not given" elsewhere, so --output= would silently fall back to the
// default folder; it is refused here instead. --notes does without this check, as empty notes are
// fine.
QString requireText(QString& target, const char* name, const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("%1 needs a value").arg(QLatin1String(name));
    target = value;
    return {};
}

// The order here is the order of the usage text. A new option needs a row and a field in
// RecordOptions, plus a check at the end of parse() if it depends on another option. The small
// functions bind the field, the name for messages and the limit.
const OptionRow kOptions[] = {
    {"--port", "PATH", "device path; default KORVEX4_PORT, else the first FTDI bridge found",
     [](RecordOptions& o, const QString& v) { return requireText(o.port, "--port", v); }},
    {"--rate", "HZ", "samples per second: 1000, 500, 200, 100, 50, 20 or 4; default the device's rate", parseRate},
    {"--seconds", "S", "record for S seconds of measurement; default until Ctrl+C or SIGTERM", parseSeconds},
    {"--output", "DIR", "folder for the CSV files; default the program's Data folder",
     [](RecordOptions& o, const QString& v) { return requireText(o.outputFolder, "--output", v); }},
    {"--config", "FILE.ini", "upload this configuration file to the device first",
     [](RecordOptions& o, const QString& v) { return requireText(o.configFile, "--config", v); }},
    {"--notes", "TEXT", "notes written into the file's header",
     [](RecordOptions& o, const QString& v) {
         o.notes = v;
         return QString();
     }},
    {"--channels", "1,2,3,4", "channels to record; default the channels enabled on the device", parseChannels},
    {"--publish", "URL", "also publish to an MQTT broker: mqtt[s]://[user@]host[:port]/prefix",
     parsePublish},
    {"--password-file", "FILE", "the broker's password; default the KORVEX4_MQTT_PASSWORD variable",
     [](RecordOptions& o, const QString& v) { return requireText(o.passwordFile, "--password-file", v); }},
    {"--influx", "URL",
     "also write to InfluxDB: http[s]://host:port/write?db=NAME or .../api/v2/write?org=ORG&bucket=BUCKET",
     parseInflux},
    {"--token-file", "FILE", "the database's token (1.x: user:password); default the KORVEX4_INFLUX_TOKEN variable",
     [](RecordOptions& o, const QString& v) { return requireText(o.tokenFile, "--token-file", v); }},
    {"--device", "NAME", "the device tag of the database's points; default the computer's name", parseDeviceName},
    {"--ca-file", "FILE",
     "with mqtts:// or https://: the authority that signed the broker's or the database's certificate; "
     "default the system's",
     [](RecordOptions& o, const QString& v) { return requireText(o.caFile, "--ca-file", v); }},
    {"--catch-up", "X",
     "send what waited at most X times real time; default 20 for the broker, 50 for the database", parseCatchUp},
    {"--alarm", "RULE", "raise and clear an alarm, e.g. \"1 > 0.9 for 100ms hysteresis 0.05\" (repeatable)",
     [](RecordOptions& o, const QString& v) { return parseRule(o.alarms, "--alarm", v, false); }, true},
    {"--trigger", "RULE", "record captures around a trigger, e.g. \"1 rises 2.5\" or an alarm rule (repeatable)",
     [](RecordOptions& o, const QString& v) { return parseRule(o.triggers, "--trigger", v, true); }, true},
    {"--pre", "S", "seconds kept before a trigger (default 10, at most 600)",
     [](RecordOptions& o, const QString& v) { return parseCaptureSeconds(o.preSeconds, "--pre", v, 600.0); }},
    {"--post", "S", "seconds recorded after a trigger (default 10)",
     [](RecordOptions& o, const QString& v) { return parseCaptureSeconds(o.postSeconds, "--post", v, 86400.0); }},
    {"--retrigger", "extend|count", "a trigger during a capture extends it (default) or is only counted",
     [](RecordOptions& o, const QString& v) {
         if (v != QLatin1String("extend") && v != QLatin1String("count"))
             return QStringLiteral("--retrigger must be extend or count (got \"%1\")").arg(v);
         o.retriggerCounts = v == QLatin1String("count");
         return QString();
     }},
    {"--no-file", nullptr, "write no CSV file (with --publish or --influx)",
     [](RecordOptions& o, const QString&) {
         o.noFile = true;
         return QString();
     }},
    {"--quiet", nullptr, "no progress lines on standard error",
     [](RecordOptions& o, const QString&) {
         o.quiet = true;
         return QString();
     }},
    {"--disk-reserve", "MB", "stop the recording before less than MB megabytes are free on its disk; default 20",
     parseDiskReserve},
    {"--help", nullptr, "show this text",
     [](RecordOptions& o, const QString&) {
         o.help = true;
         return QString();
     }},
};

// Exact match on the full name, without abbreviations or other letter case. Null means an unknown
// option.
const OptionRow* findOption(const QString& name)
{
    for (const OptionRow& row : kOptions) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

} // namespace

namespace RecordArguments {

// The result carries the first problem met, and the options may then be half filled. --help is an
// ordinary switch here, so a mistake elsewhere on the line is still reported.
Result parse(const QStringList& arguments)
{
    Result result;
    QStringList seen;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        std::optional<QString> inlineValue;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // The split is at the first '=': --notes=a=b gives the name --notes and the value a=b. A
        // value that is an argument of its own is not split.
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name = name.left(equals);
        }
        // Renamed before the lookup, so -h and --help count as the same option in the duplicate
        // check.
        if (name == QLatin1String("-h"))
            name = QStringLiteral("--help");

        const OptionRow* row = findOption(name);
        if (!row) {
            result.error = name.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option %1").arg(name)
                                                            : QStringLiteral("unexpected argument \"%1\"").arg(name);
            return result;
        }
        if (seen.contains(name) && !row->repeatable) {
            result.error = QStringLiteral("%1 is given more than once").arg(name);
            return result;
        }
        seen.append(name);

        QString value;
        if (row->valueName) {
            // An inline value may be empty and still counts as given: --port= reaches
            // requireText(), which refuses it.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, so --pre -1 gets the message
                // about its range rather than one about an unknown option.
                value = arguments[++i];
            } else {
                result.error = QStringLiteral("%1 needs a value (%1 %2)").arg(name, QLatin1String(row->valueName));
                return result;
            }
        } else if (inlineValue) {
            result.error = QStringLiteral("%1 takes no value").arg(name);
            return result;
        }
        result.error = row->apply(result.options, value);
        if (!result.ok())
            return result;
    }
    // From here on the options are checked against each other. This has to follow the loop, since
    // --token-file may stand before --influx. The first broken rule is the one reported.
    const bool influx = !result.options.influx.isEmpty();
    // URL schemes do not depend on letter case, and one encrypted destination of the two is enough
    // for --ca-file.
    const bool tls = result.options.publish.startsWith(QLatin1String("mqtts://"), Qt::CaseInsensitive)
                     || result.options.influx.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (result.options.noFile && result.options.publish.isEmpty() && !influx)
        result.error = QStringLiteral("--no-file needs --publish or --influx: without any there is nothing to do");
    else if (!influx && !result.options.tokenFile.isEmpty())
        result.error = QStringLiteral("--token-file needs --influx");
    else if (!influx && !result.options.deviceName.isEmpty())
        result.error = QStringLiteral("--device needs --influx");
    else if (!result.options.passwordFile.isEmpty() && result.options.publish.isEmpty())
        result.error = QStringLiteral("--password-file needs --publish");
    else if (result.options.triggers.isEmpty()
             && (seen.contains(QLatin1String("--pre")) || seen.contains(QLatin1String("--post"))
                 || seen.contains(QLatin1String("--retrigger"))))
        result.error = QStringLiteral("--pre, --post and --retrigger need --trigger");
    else if (!result.options.triggers.isEmpty() && result.options.noFile)
        result.error = QStringLiteral("--trigger writes capture files, so it cannot go with --no-file");
    else if (result.options.catchUpSpeed && result.options.publish.isEmpty() && !influx)
        result.error = QStringLiteral("--catch-up needs --publish or --influx");
    else if (!result.options.caFile.isEmpty() && !tls)
        result.error = QStringLiteral("--ca-file needs --publish with an mqtts:// address or --influx with an https:// one");
    return result;
}

// Built from the table on each call: one bracketed item per option in the synopsis, such as
// [--rate HZ] or [--alarm RULE]..., then one line per option with its help. --help itself has a
// line but no bracketed item.
QString usage()
{
    QString synopsis = QStringLiteral("usage: korvex4-record");
    QString lines;
    for (const OptionRow& row : kOptions) {
        const QString call = row.valueName ? QStringLiteral("%1 %2").arg(QLatin1String(row.name), QLatin1String(row.valueName))
                                           : QLatin1String(row.name);
        if (QLatin1String(row.name) != QLatin1String("--help"))
            synopsis += QString::fromLatin1(row.repeatable ? " [%1]..." : " [%1]").arg(call);
        // Padding to 20 columns does not cut: "--password-file FILE" fills them exactly, while
        // "--retrigger extend|count" has 24 and pushes its help text to the right.
        lines += QStringLiteral("  %1  %2\n").arg(call.leftJustified(20), QLatin1String(row.help));
    }
    return synopsis + QLatin1Char('\n') + lines;
}

} // namespace RecordArguments
