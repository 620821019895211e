/*
 * Builds the text of a write request from samples. The constructor does the work common to all
 * points once, escaping the tag and field keys and keeping the recorded channels and their keys as
 * two lists with matching positions. append then joins these pieces with each sample's numbers and
 * time; it changes no member, so the same object serves call after call.
 */
#include "InfluxLines.h"

#include "InfluxConstants.h"

#include <charconv>
#include <cmath>

InfluxLines::InfluxLines(const QString& aDevice, const Fields& aFields)
{
    m_prefix = QByteArray(InfluxConstants::kMeasurement) + ',' + InfluxConstants::kDeviceTag + '='
               + escapeKey(aDevice) + ' ';
    const QStringList names = fieldNames(aFields);
    for (int ch = 0; ch < 4; ++ch) {
        if (!aFields.recorded[size_t(ch)])
            continue;
        m_channels.append(ch);
        m_fieldKeys.append(escapeKey(names[ch]) + '=');
    }
}

QStringList InfluxLines::fieldNames(const Fields& aFields)
{
    QStringList names;
    for (int ch = 0; ch < 4; ++ch) {
        QString name = aFields.names.value(ch).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("channel %1").arg(ch + 1);
        names.append(name);
    }
    // Names are compared in the untouched list and changed in the copy, so renaming one channel
    // does not hide the clash from the next: recorded channels "T", "T", "P" become "T 1", "T 2",
    // "P".
    QStringList unique = names;
    for (int ch = 0; ch < 4; ++ch) {
        for (int other = 0; other < 4; ++other) {
            if (other != ch && aFields.recorded[size_t(ch)] && aFields.recorded[size_t(other)]
                && names[other] == names[ch]) {
                unique[ch] += QStringLiteral(" %1").arg(ch + 1);
                break;
            }
        }
    }
    return unique;
}

qint64 InfluxLines::timestampMs(double aTimeOfMeasurement)
{
    // Rounds to the nearest millisecond rather than cutting off: 1.2346 s gives 1235.
    return std::llround(aTimeOfMeasurement * 1000.0);
}

QByteArray InfluxLines::escapeKey(const QString& aText)
{
    QByteArray out;
    const QByteArray utf8 = aText.toUtf8();
    out.reserve(utf8.size() + 4);
    for (const char c : utf8) {
        if (c == ',' || c == '=' || c == ' ' || c == '\\')
            out += '\\';
        // A line break would end the point; the protocol has no escape for it.
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

void InfluxLines::append(QByteArray& aOut, const QList<DeviceStreamData>& aSamples) const
{
    char number[32];
    for (const DeviceStreamData& sample : aSamples) {
        const qsizetype start = aOut.size();
        aOut += m_prefix;
        bool any = false;
        for (qsizetype i = 0; i < m_channels.size(); ++i) {
            // A sample with too few channels yields NaN here and is skipped like any other missing
            // value.
            const float value = sample.analogData.value(m_channels[i], NAN);
            // The protocol has no NaN or infinity: such a value is left out of its point.
            if (!std::isfinite(value))
                continue;
            if (any)
                aOut += ',';
            aOut += m_fieldKeys[i];
            // Gives the shortest text that reads back as the same float, with a decimal point
            // whatever the locale.
            const auto result = std::to_chars(number, number + sizeof number, value);
            aOut.append(number, result.ptr - number);
            any = true;
        }
        if (!any) {
            // Takes back the prefix, since a point without a field is not valid line protocol.
            aOut.truncate(start);
            continue;
        }
        aOut += ' ';
        const auto result = std::to_chars(number, number + sizeof number, timestampMs(sample.timeOfMeasurement));
        aOut.append(number, result.ptr - number);
        aOut += '\n';
    }
}
