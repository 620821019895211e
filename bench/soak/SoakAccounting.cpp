/*
 * Compares the logs of a long run in two steps: sent packets against accepted ones, then accepted
 * packets against the recording's rows. Both matchers walk forward once, keeping the index of the
 * next packet expected, searching a bounded stretch beyond it and turning the packets they skip
 * into loss runs placed by accepted index. The link step pairs packets by sequence and stamp; the
 * recording step pairs them by rounded values and by a running offset between row time and device
 * stamp. No state outlives a call.
 */
#include "SoakAccounting.h"

#include <QByteArrayView>

#include <cmath>

namespace SoakAccounting {

namespace {

qint64 total(const QList<LossRun>& runs)
{
    qint64 n = 0;
    for (const LossRun& r : runs)
        n += r.count;
    return n;
}

void addLoss(QList<LossRun>& runs, qint64 beforeAccepted, qint64 count)
{
    // Empty runs are kept out because clean() tests whether the list is empty, not its total.
    if (count <= 0)
        return;
    if (!runs.isEmpty() && runs.last().beforeAccepted == beforeAccepted)
        runs.last().count += count;
    else
        runs.append({beforeAccepted, count});
}

// The file holds each value rounded to the recording's decimals.
class ValueMatch
{
public:
    // Half a unit of the last decimal plus slack for floating-point error: 2 decimals give just
    // over 0.005, so 1.234 matches a written 1.23.
    explicit ValueMatch(int decimals) : m_tolerance(0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-6) + 1e-12) {}

    bool operator()(const Row& row, const AcceptedPacket& packet) const
    {
        for (int ch = 0; ch < 4; ++ch) {
            const double v = double(packet.values[ch]);
            // The negated <= makes a NaN on either side count as no match.
            if (!(std::fabs(row.values[ch] - v) <= m_tolerance + std::fabs(v) * 1e-12))
                return false;
        }
        return true;
    }

private:
    double m_tolerance;
};

} // namespace

qint64 LinkReport::lostTotal() const { return total(lost); }
qint64 RecordingReport::missingTotal() const { return total(missing); }

bool RecordingReport::clean() const
{
    // A recording without rows is not clean, as firstAccepted stays -1. Extra anchors are allowed,
    // since a reconnect makes them.
    return firstAccepted >= 0 && duplicates == 0 && unknownRows == 0 && timeNotRising == 0 && wrongTimes == 0
           && missing.isEmpty();
}

QList<SentPacket> parseSentLog(const QByteArray& text)
{
    QList<SentPacket> out;
    out.reserve(text.size() / 14);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + at, end - at);
        at = end + 1;
        const qsizetype s1 = line.indexOf(' ');
        // s2 counts from the character after the first space: in "12 3400 k" s1 is 2 and s2 is 4,
        // so the flag starts at 8.
        const qsizetype s2 = s1 < 0 ? -1 : line.sliced(s1 + 1).indexOf(' ');
        if (s2 < 0)
            continue;
        bool okSeq = false;
        bool okStamp = false;
        const uint seq = line.first(s1).toUInt(&okSeq);
        const uint stamp = line.sliced(s1 + 1, s2).toUInt(&okStamp);
        const QByteArrayView flag = line.sliced(s1 + 2 + s2);
        // The range is tested before the cast to quint16, which would turn 65536 into 0.
        if (!okSeq || !okStamp || seq > 0xFFFF || (flag != "k" && flag != "c"))
            continue;
        out.append({quint16(seq), quint32(stamp), flag == "k"});
    }
    return out;
}

LinkReport matchLink(const QList<SentPacket>& sent, const QList<AcceptedPacket>& accepted, qint64 lookAhead)
{
    LinkReport report;
    for (const SentPacket& s : sent)
        (s.crcGood ? report.sentGood : report.sentSpoiled)++;
    report.accepted = accepted.size();

    qint64 i = 0;
    for (qint64 j = 0; j < accepted.size(); ++j) {
        const AcceptedPacket& a = accepted[j];
        qint64 k = i;
        const qint64 limit = std::min<qint64>(sent.size(), i + lookAhead);
        // A 16-bit sequence repeats after 65536 packets, so the stamp must agree too.
        while (k < limit && !(sent[k].crcGood && sent[k].sequence == a.sequence && sent[k].stamp == a.stamp))
            ++k;
        // i stays where it is, so an accepted packet without a partner uses up no sent ones.
        if (k >= limit) {
            ++report.acceptedUnknown;
            continue;
        }
        qint64 lost = 0;
        for (qint64 m = i; m < k; ++m)
            lost += sent[m].crcGood ? 1 : 0;
        addLoss(report.lost, j, lost);
        i = k + 1;
    }
    return report;
}

RecordingReport matchRecording(const QList<AcceptedPacket>& accepted, const QList<Row>& rows, int decimals,
                               qint64 searchFrom, qint64 searchTo, qint64 lookAhead)
{
    RecordingReport report;
    report.rows = rows.size();
    if (rows.isEmpty())
        return report;
    const ValueMatch same(decimals);
    const qint64 n = accepted.size();

    // The first row: the accepted packet whose values it and the next rows carry.
    const qint64 confirm = std::min<qint64>(3, rows.size());
    qint64 start = -1;
    // Up to three consecutive rows must agree, as a single row's values could occur elsewhere. The
    // bound n - confirm keeps k + c inside the list.
    for (qint64 k = std::max<qint64>(0, searchFrom); k <= std::min(searchTo, n - confirm) && start < 0; ++k) {
        bool all = true;
        for (qint64 c = 0; c < confirm && all; ++c)
            all = same(rows[c], accepted[k + c]);
        if (all)
            start = k;
    }
    if (start < 0) {
        report.unknownRows = rows.size();
        return report;
    }
    report.firstAccepted = start;
    report.anchors = 1;
    // A row at 5000 ms under stamp 1200 gives offset 3800, so a packet stamped 1210 belongs at
    // 5010 ms.
    qint64 offset = rows[0].timeMs - qint64(accepted[start].stamp);
    report.matched = 1;
    report.lastAccepted = start;
    qint64 j = start + 1;

    auto timeFits = [&](const Row& row, qint64 k) { return row.timeMs - qint64(accepted[k].stamp) == offset; };
    // A new anchor at row i (packet k) lasts when the next row, under the next packet, keeps it.
    auto anchorLasts = [&](qint64 i, qint64 k) {
        // The last row has no successor to contradict it, so its new anchor is accepted.
        if (i + 1 >= rows.size())
            return true;
        const qint64 newOffset = rows[i].timeMs - qint64(accepted[k].stamp);
        // The first later packet with the next row's values decides, so packets missing between
        // the two rows do not spoil the check.
        for (qint64 next = k + 1; next < std::min(n, k + 1 + lookAhead); ++next)
            if (same(rows[i + 1], accepted[next]))
                return rows[i + 1].timeMs - qint64(accepted[next].stamp) == newOffset;
        return false;
    };
    for (qint64 i = 1; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.timeMs <= rows[i - 1].timeMs)
            ++report.timeNotRising;
        if (j < n && same(row, accepted[j])) {
            if (!timeFits(row, j)) {
                if (anchorLasts(i, j)) {
                    ++report.anchors;
                    offset = row.timeMs - qint64(accepted[j].stamp);
                } else {
                    // The row still counts as matched, but the old offset stays, so one bad time
                    // does not shift the rows after it.
                    ++report.wrongTimes;
                }
            }
            ++report.matched;
            report.lastAccepted = j++;
            continue;
        }
        // The time must fit as well, because a steady signal gives neighbouring packets equal
        // values.
        if (j > 0 && same(row, accepted[j - 1]) && timeFits(row, j - 1)) {
            ++report.duplicates;
            continue;
        }
        // Packets left out: first under the same time anchor, then (a reconnect right at the
        // hole) by values alone, confirmed by the next row.
        qint64 found = -1;
        bool reanchor = false;
        const qint64 limit = std::min(n, j + lookAhead);
        for (qint64 k = j + 1; k < limit && found < 0; ++k)
            if (timeFits(row, k) && same(row, accepted[k]))
                found = k;
        for (qint64 k = j + 1; k < limit && found < 0; ++k)
            if (same(row, accepted[k]) && (i + 1 >= rows.size() || (k + 1 < n && same(rows[i + 1], accepted[k + 1])))) {
                found = k;
                reanchor = true;
            }
        if (found < 0) {
            // j does not move, so the next row is tried against the same packet.
            ++report.unknownRows;
            continue;
        }
        // With j at 10 and found at 13, packets 10 to 12 are missing: a run of 3 before 13.
        addLoss(report.missing, found, found - j);
        if (reanchor) {
            if (anchorLasts(i, found)) {
                ++report.anchors;
                offset = row.timeMs - qint64(accepted[found].stamp);
            } else {
                ++report.wrongTimes;
            }
        }
        ++report.matched;
        report.lastAccepted = found;
        j = found + 1;
    }
    return report;
}

} // namespace SoakAccounting
