/*
 * Turns batches of samples and alarm events into compact JSON text. The channel array is made
 * separately by channelsJson, so its text can be kept and spliced into message after message by
 * build. Sample messages are concatenated by hand, while channels, events and alarm lists go
 * through Qt's JSON classes. Nothing here keeps state between calls: the caller supplies the
 * sequence number.
 */
#include "StreamMessage.h"

#include "StreamConstants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace StreamMessage {

namespace {
constexpr int kChannelCount = 4;
// An estimate for reserving memory, not a limit: longer samples only make the array grow.
constexpr int kBytesPerSample = 96;
} // namespace

QByteArray channelsJson(const QStringList& aNames, const QStringList& aUnits)
{
    QJsonArray channels;
    for (int i = 0; i < kChannelCount; ++i) {
        // value(i) gives an empty text past the end of a list, where indexing would be out of
        // range.
        channels.append(QJsonObject{{QStringLiteral("name"), aNames.value(i)},
                                    {QStringLiteral("unit"), aUnits.value(i)}});
    }
    return QJsonDocument(channels).toJson(QJsonDocument::Compact);
}

QByteArray build(quint64 aSequence, const QByteArray& aChannelsJson, const QList<DeviceStreamData>& aSamples)
{
    // Written by hand: QJsonDocument would print every float widened to 17 digits.
    QByteArray text;
    // For 10 samples and a 100-byte channel text this reserves 100 + 64 + 960 = 1124 bytes.
    text.reserve(aChannelsJson.size() + 64 + aSamples.size() * kBytesPerSample);
    text += "{\"sequence\":";
    text += QByteArray::number(aSequence);
    text += ",\"channels\":";
    // Inserted without a check or escaping, so it must already be a complete JSON array.
    text += aChannelsJson;
    text += ",\"samples\":[";
    for (int s = 0; s < aSamples.size(); ++s) {
        const DeviceStreamData& sample = aSamples[s];
        if (s > 0)
            text += ',';
        text += "{\"time\":";
        text += QByteArray::number(sample.timeOfMeasurement, 'f', StreamConstants::kTimeDecimals);
        text += ",\"values\":[";
        for (int v = 0; v < sample.analogData.size(); ++v) {
            if (v > 0)
                text += ',';
            const float value = sample.analogData[v];
            // JSON has no spelling for NaN or infinity; a bare nan would make the whole message
            // unparsable.
            if (std::isfinite(value))
                text += QByteArray::number(double(value), 'g', StreamConstants::kValueDigits);
            else
                text += "null";
        }
        text += "]}";
    }
    text += "]}";
    return text;
}

namespace {

QJsonValue valueOrNull(double aValue)
{
    return std::isfinite(aValue) ? QJsonValue(aValue) : QJsonValue(QJsonValue::Null);
}

QJsonValue channelOrNull(int aChannel)
{
    // Channels count from 1: 1 to 4 pass, 0 and 5 become null.
    return aChannel >= 1 && aChannel <= kChannelCount ? QJsonValue(aChannel) : QJsonValue(QJsonValue::Null);
}

} // namespace

QByteArray buildEvent(quint64 aSequence, const AlarmEvent& aEvent)
{
    // QJsonObject sorts its keys, so readers must find them by name, not position. A double holds
    // the sequence exactly up to 2^53.
    const QJsonObject object{{QStringLiteral("sequence"), double(aSequence)},
                             {QStringLiteral("event"), QLatin1String(AlarmEvent::kindName(aEvent.kind))},
                             {QStringLiteral("time"), aEvent.time},
                             {QStringLiteral("channel"), channelOrNull(aEvent.channel)},
                             {QStringLiteral("value"), valueOrNull(aEvent.value)},
                             {QStringLiteral("text"), aEvent.text}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray alarmsJson(const QList<AlarmEvent>& aRaised)
{
    QJsonArray alarms;
    for (const AlarmEvent& alarm : aRaised) {
        alarms.append(QJsonObject{{QStringLiteral("channel"), channelOrNull(alarm.channel)},
                                  {QStringLiteral("rule"), alarm.text},
                                  {QStringLiteral("raised"), alarm.time},
                                  {QStringLiteral("worst"), valueOrNull(alarm.value)}});
    }
    return QJsonDocument(alarms).toJson(QJsonDocument::Compact);
}

} // namespace StreamMessage
