#pragma once

#include "alarms/AlarmRule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a korvex4-record command line asks for. Unset optionals take the device's or the
// program's defaults when the recording starts.
struct RecordOptions
{
    QString port;                                 // empty: KORVEX4_PORT, else the first FTDI bridge
    std::optional<int> rateHz;                    // empty: the device's configured rate
    std::optional<double> seconds;                // empty: until Ctrl+C or SIGTERM
    QString outputFolder;                         // empty: the program's Data folder
    QString configFile;                           // non-empty: uploaded before recording
    QString notes;
    std::optional<qint64> diskReserveBytes;       // empty: the recording's usual reserve
    std::optional<std::array<bool, 4>> channels;  // empty: the channels enabled on the device
    QString publish;                              // non-empty: mqtt[s]://[user@]host[:port]/prefix
    QString passwordFile;                         // the broker's password, else KORVEX4_MQTT_PASSWORD
    QString influx;                               // non-empty: an InfluxDB write URL
    QString tokenFile;                            // the database's token, else KORVEX4_INFLUX_TOKEN
    QString deviceName;                           // the points' device tag; empty: the computer's name
    QString caFile;                               // the broker's (mqtts) or database's (https) authority
    std::optional<double> catchUpSpeed;           // empty: each writer's default pace
    bool noFile = false;                          // publish or write to the database only, no CSV file
    QList<AlarmRule> alarms;                      // --alarm, in the order given
    QList<AlarmRule> triggers;                    // --trigger: record captures instead of one file
    double preSeconds = 10.0;                     // a capture's time before its trigger
    double postSeconds = 10.0;                    // and after it
    bool retriggerCounts = false;                 // a trigger during a capture is counted, not extending it
    bool quiet = false;
    bool help = false;
};

// Pure parsing of the command line (without the program name) and the usage text, both
// driven by one table of options.
namespace RecordArguments {

struct Result
{
    RecordOptions options;
    QString error;     // empty when the line was understood
    bool ok() const { return error.isEmpty(); }
};

Result parse(const QStringList& arguments);

// The synopsis line followed by one line per option.
QString usage();

// The sample rates the device offers, fastest first.
inline constexpr std::array<int, 7> kRates = {1000, 500, 200, 100, 50, 20, 4};

} // namespace RecordArguments
