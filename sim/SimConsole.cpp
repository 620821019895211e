/*
 * Turns a typed line into at most one action on the simulated device and a text reply. execute()
 * splits the line into words, picks the branch for the first word, reads the arguments through two
 * small lambdas that share one success flag, and calls the device only after the checks have
 * passed, so a refused line changes nothing. Words that name a fault go through lookup tables to
 * the device's enums. The status and transcript replies only read from the device; the console
 * itself keeps no state between lines.
 */
#include "sim/SimConsole.h"

#include "sim/DeviceSimulator.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// The enumerator is stored as a plain int so that one lookup() serves tables of different enums.
// The caller must cast the result back to the enum its table was built from.
struct Named { const char *name; int value; };

// N is deduced from the array, so a table can grow without a separate length. The comparison is
// case-sensitive and the table words are lower case, so callers pass a word already lowered.
template <size_t N>
bool lookup(const Named (&table)[N], const QString &word, int *value)
{
    for (const Named &n : table) {
        if (word == QLatin1String(n.name)) {
            *value = n.value;
            return true;
        }
    }
    // On a miss *value keeps its old content; it means something only after a true return.
    return false;
}

using Sim = DeviceSimulator;

// These words are what the user types after config-fault. A new entry also needs its line in
// helpText(), which is written by hand and not built from the tables.
const Named ConfigFaults[] = {
    {"off", int(Sim::ConfigFault::None)},
    {"stray", int(Sim::ConfigFault::StrayBytesBefore)},
    {"missing", int(Sim::ConfigFault::MissingBytes)},
    {"bad-version", int(Sim::ConfigFault::BadVersionSlot)},
    {"bad-rate", int(Sim::ConfigFault::BadRateSlot)},
    {"bad-first", int(Sim::ConfigFault::BadFirstSlot)},
    {"short", int(Sim::ConfigFault::ShortThenSilence)},
    {"trickle", int(Sim::ConfigFault::SlowTrickle)},
    {"silent", int(Sim::ConfigFault::SilentRequests)},
    {"readback", int(Sim::ConfigFault::ReadbackDiffers)},
};
const Named CalibrationFaults[] = {
    {"off", int(Sim::CalibrationFault::None)},
    {"silent", int(Sim::CalibrationFault::SilentRequests)},
    {"stray", int(Sim::CalibrationFault::StrayBytesBeforeHeader)},
    {"footer", int(Sim::CalibrationFault::WrongFooter)},
    {"reject", int(Sim::CalibrationFault::RejectChecksum)},
    {"restart", int(Sim::CalibrationFault::RestartAfterReadBack)},
};
const Named StatusFaults[] = {
    {"off", int(Sim::StatusFault::None)},
    {"silence", int(Sim::StatusFault::Silence)},
    {"header", int(Sim::StatusFault::WrongHeader)},
    {"footer", int(Sim::StatusFault::WrongFooter)},
    {"length", int(Sim::StatusFault::WrongLength)},
};
const Named BootFaults[] = {
    {"off", int(Sim::BootLoaderFault::None)},
    {"nak", int(Sim::BootLoaderFault::Nak)},
    {"error", int(Sim::BootLoaderFault::ErrorStatus)},
    {"silence", int(Sim::BootLoaderFault::Silence)},
};
// Unlike the fault tables, these words are commands in themselves: execute() looks up the first
// word of the line here.
const Named BadValues[] = {
    {"nan", int(Sim::BadValue::NaN)},
    {"inf", int(Sim::BadValue::Infinity)},
    {"huge", int(Sim::BadValue::Huge)},
    {"million", int(Sim::BadValue::Million)},
};


} // namespace

// The adjacent literals join into one string, so each line but the last carries its own newline.
// The ranges and defaults quoted here are repeated from execute() and must be changed together
// with it.
QString SimConsole::helpText()
{
    return QStringLiteral(
        "commands (one per line; N counts, S seconds, CH channel 1..4):\n"
        "  help                          this list\n"
        "  status                        device state and counters\n"
        "  transcript [N]                the last N frames received (default 20)\n"
        "  clear-transcript              forget the frames received so far\n"
        "  stall [S]                     no packets for S seconds (no S: until the port is reopened)\n"
        "  unstall                       end a stall\n"
        "  zombie [reopen|forever|off]   ignore every command until reopened (default) or for good\n"
        "  ignore-stop on|off            STOP has no effect\n"
        "  garbage N                     N random bytes into the stream\n"
        "  stray HEX...                  these bytes into the stream, e.g. stray aa 55\n"
        "  split on|off                  output written in pieces cut at random points\n"
        "  nan|inf|huge|million CH [N]   N packets with that value on channel CH (huge: 2e30)\n"
        "  zero-stamp [N]                N packets with time stamp 0\n"
        "  crc [N]                       N packets with a wrong CRC\n"
        "  crc-for S                     every CRC wrong for S seconds\n"
        "  seq-gap [N]                   skip N sequence numbers\n"
        "  seq-repeat [N]                repeat the previous sequence number N times\n"
        "  stamp-glitch                  one packet with a wild time stamp\n"
        "  pause S                       sampling halts for S seconds (time stamps jump)\n"
        "  freeze S                      sampling and the device clock halt for S seconds\n"
        "                                (time stamps go on where they stopped)\n"
        "  level CH V|off                channel CH measures exactly V (off: its simulated signal)\n"
        "  clock-reset                   the millisecond clock restarts near 0\n"
        "  clock-jump [MS]               the clock leaps MS forward (default 3700000)\n"
        "  config-fault KIND [N] [P]     next N configuration blocks: stray [P bytes], missing [P bytes],\n"
        "                                bad-version, bad-rate, bad-first, short [P bytes], trickle [P ms],\n"
        "                                silent (N requests unanswered), readback (after a save), off\n"
        "  calib-fault KIND [N] [P]      next N calibration transfers: silent, stray [P bytes], footer,\n"
        "                                reject (uploads refused), restart (each of the next N accepted\n"
        "                                uploads: the device sends its read-back, then restarts with the\n"
        "                                port left open), off\n"
        "  status-fault KIND [N]         next N status dumps: silence, header, footer, length, off\n"
        "  boot-fault KIND [N] [P]       boot loader: nak, error [status byte P, default 68 = 0x44],\n"
        "                                silence, off (N < 0: until off)\n"
        "  unplug [S]                    pull the cable; plug it back after S seconds (none: for good)\n"
        "  replug                        plug the cable back in (the device powers up)\n"
        "  unopenable on|off             the port is there but cannot be opened\n"
        "  power-cycle                   restart the device from permanent memory (the port stays open)\n"
        "  clear                         every fault off, cable plugged in\n"
        "  quit                          stop the simulator");
}

QString SimConsole::statusText() const
{
    const auto c = m_device.counters();
    const auto s = m_device.statusCounters();
    // The boot loader is tested first, so it is reported whatever mode() returns at that time.
    const char *mode = m_device.inBootLoader() ? "boot-loader"
                       : m_device.mode() == Sim::Mode::Settings ? "settings" : "measurement";
    // Each arg() call fills the lowest-numbered markers still left, so the values must come in
    // marker order: three strings for %1 to %3, the firmware number for %4, and so on up to %17. A
    // value added in the middle means renumbering the markers after it.
    return QStringLiteral("port %1 -> %2 client %3\n"
                          "firmware %4 mode %5 streaming %6 rate %7/s calibration-mode %8 busy %9\n"
                          "packets %10 dropped %11 last-seq %12 bytes %13 commands %14\n"
                          "reset-cause %15 calibration-rejects %16 last-calibration-op %17")
        .arg(m_device.portPath(), m_device.ptyPath().isEmpty() ? QStringLiteral("(unplugged)") : m_device.ptyPath(),
             m_device.isClientOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
        .arg(m_device.firmwareId())
        .arg(QLatin1String(mode), m_device.isStreaming() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(m_device.rateHz())
        .arg(m_device.isCalibrationMode() ? QStringLiteral("on") : QStringLiteral("off"),
             m_device.isBusy() ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(c.packetsSent).arg(c.packetsDropped).arg(c.lastSequence).arg(c.bytesWritten).arg(c.commandsReceived)
        .arg(s.resetCause).arg(s.calibrationRejects).arg(s.lastCalibrationOp);
}

QString SimConsole::transcriptText(int count) const
{
    const auto entries = m_device.transcript();
    QStringList lines;
    // The start is clamped because count may exceed what is stored: 50 entries with count 20 start
    // at index 30, while 5 entries would give -15 and start at 0. Output runs from the oldest of
    // the chosen entries to the newest.
    for (qsizetype i = qMax<qsizetype>(0, entries.size() - count); i < entries.size(); ++i) {
        const auto &e = entries.at(i);
        // Long frames are cut to keep one entry on one readable line: a 1200-byte block shows 48
        // hex pairs, then its full size.
        QByteArray hex = e.bytes.left(48).toHex(' ');
        if (e.bytes.size() > 48)
            hex += " ... (" + QByteArray::number(e.bytes.size()) + " bytes)";
        // Kind and hex go in through one arg() call, which replaces both markers in a single pass.
        lines << QStringLiteral("%1 %2 %3").arg(e.timeMs).arg(QLatin1String(Sim::frameKindName(e.kind)), QString::fromLatin1(hex));
    }
    return lines.isEmpty() ? QStringLiteral("(nothing received)") : lines.join(QLatin1Char('\n'));
}

QString SimConsole::execute(const QString &line, bool *quit)
{
    // Skipping empty parts keeps argument positions fixed when words are separated by several
    // spaces. A blank line leaves no words and gets an empty reply, not an error.
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return {};
    const QString cmd = w.at(0).toLower();
    // Shared by num() and onOff(), which can only clear it. A branch may therefore read several
    // arguments in a row and test it once, but must do so before it uses any of them.
    bool ok = true;
    // Numeric argument i, or the default when it is absent; a malformed one fails the command.
    auto num = [&](int i, qint64 def) -> qint64 {
        if (w.size() <= i)
            return def;
        bool good = false;
        // A malformed number yields 0, which looks like a real value; only the flag tells them
        // apart.
        const qint64 v = w.at(i).toLongLong(&good);
        ok = ok && good;
        return v;
    };
    auto onOff = [&](int i) -> bool {
        const QString v = w.value(i).toLower();
        // A missing word reads as an empty string and fails too, so these switches have no
        // default.
        ok = ok && (v == QLatin1String("on") || v == QLatin1String("off"));
        return v == QLatin1String("on");
    };
    const QString done = QStringLiteral("ok");
    const QString usage = QStringLiteral("error: bad arguments (try help)");
    int kind = 0;

    if (cmd == QLatin1String("help"))
        return helpText();
    if (cmd == QLatin1String("status"))
        return statusText();
    if (cmd == QLatin1String("transcript")) {
        const qint64 n = num(1, 20);
        // Out-of-range counts are clamped rather than refused: 0 becomes 1, and 100000 is the
        // ceiling. Clamping comes before the cast, so a huge number cannot wrap when narrowed to
        // int.
        return ok ? transcriptText(int(qBound(qint64(1), n, qint64(100000)))) : usage;
    }
    if (cmd == QLatin1String("clear-transcript")) {
        m_device.clearTranscript();
        return done;
    }
    if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
        if (quit)
            *quit = true;
        return QStringLiteral("bye");
    }
    if (cmd == QLatin1String("stall")) {
        // Without S the device receives 0, which the help describes as lasting until the port is
        // reopened; typing 0 does the same.
        const qint64 s = num(1, 0);
        if (!ok || s < 0)
            return usage;
        m_device.stall(int(s));
        return done;
    }
    if (cmd == QLatin1String("unstall")) {
        m_device.clearStall();
        return done;
    }
    if (cmd == QLatin1String("zombie")) {
        const QString how = w.value(1, QStringLiteral("reopen")).toLower();
        if (how == QLatin1String("reopen"))
            m_device.setZombie(Sim::ZombieMode::UntilReopen);
        else if (how == QLatin1String("forever"))
            m_device.setZombie(Sim::ZombieMode::ForGood);
        else if (how == QLatin1String("off"))
            m_device.setZombie(Sim::ZombieMode::Off);
        else
            return usage;
        return done;
    }
    // The three switches share their parsing. The last else below stands for unopenable, so a name
    // added to this condition needs its own test there.
    if (cmd == QLatin1String("ignore-stop") || cmd == QLatin1String("split") || cmd == QLatin1String("unopenable")) {
        const bool on = onOff(1);
        if (!ok)
            return usage;
        if (cmd == QLatin1String("ignore-stop"))
            m_device.setIgnoreStop(on);
        else if (cmd == QLatin1String("split"))
            m_device.setSplitWrites(on);
        else
            m_device.setUnopenable(on);
        return done;
    }
    if (cmd == QLatin1String("garbage")) {
        const qint64 n = num(1, 16);
        if (!ok || n < 1 || n > 65536)
            return usage;
        m_device.injectGarbage(int(n));
        return done;
    }
    if (cmd == QLatin1String("stray")) {
        // The words are joined before decoding, so "aa 55" and "aa55" both give two bytes, and "a
        // 5" gives the single byte A5. fromHex() skips characters that are not hex digits; if
        // nothing is left, the command is refused.
        const QByteArray bytes = QByteArray::fromHex(w.mid(1).join(QString()).toLatin1());
        if (bytes.isEmpty())
            return usage;
        m_device.injectBytes(bytes);
        return done;
    }
    // "nan" alone means channel 1 for one packet; "huge 3 5" means channel 3 for five. Channels
    // stay numbered from 1 on the way to the device.
    if (lookup(BadValues, cmd, &kind)) {
        const qint64 ch = num(1, 1);
        const qint64 n = num(2, 1);
        if (!ok || ch < 1 || ch > 4)
            return usage;
        m_device.injectBadValue(Sim::BadValue(kind), int(ch), int(n));
        return done;
    }
    if (cmd == QLatin1String("zero-stamp") || cmd == QLatin1String("crc") || cmd == QLatin1String("seq-gap")
        || cmd == QLatin1String("seq-repeat")) {
        const qint64 n = num(1, 1);
        if (!ok || n < 1)
            return usage;
        if (cmd == QLatin1String("zero-stamp"))
            m_device.injectZeroTimestamp(int(n));
        else if (cmd == QLatin1String("crc"))
            m_device.injectCrcErrors(int(n));
        else if (cmd == QLatin1String("seq-gap"))
            m_device.injectSequenceGap(int(n));
        else
            m_device.injectSequenceRepeat(int(n));
        return done;
    }
    if (cmd == QLatin1String("crc-for") || cmd == QLatin1String("pause") || cmd == QLatin1String("freeze")) {
        // The default of -1 fails the range test below, which makes the seconds mandatory for
        // these three commands.
        const qint64 s = num(1, -1);
        if (!ok || s < 1)
            return usage;
        if (cmd == QLatin1String("crc-for"))
            m_device.crcErrorsFor(int(s));
        else if (cmd == QLatin1String("pause"))
            m_device.pauseStream(int(s));
        else
            m_device.freezeStream(int(s));
        return done;
    }
    if (cmd == QLatin1String("level")) {
        const qint64 ch = num(1, 0);
        // Channel default 0 is out of range, so it must be given. The exact word count also guards
        // the w[2] accesses that follow.
        if (!ok || ch < 1 || ch > 4 || w.size() != 3)
            return usage;
        if (w[2] == QLatin1String("off")) {
            m_device.clearChannelLevel(int(ch));
            return done;
        }
        bool isNumber = false;
        // The C locale keeps the decimal point a point whatever the computer's language. It also
        // accepts "nan" and "inf", hence the finite test; those values have commands of their own.
        const float v = QLocale::c().toFloat(w[2], &isNumber);
        if (!isNumber || !std::isfinite(v))
            return usage;
        m_device.setChannelLevel(int(ch), v);
        return done;
    }
    if (cmd == QLatin1String("stamp-glitch")) {
        m_device.injectTimestampGlitch();
        return done;
    }
    if (cmd == QLatin1String("clock-reset")) {
        m_device.resetClock();
        return done;
    }
    if (cmd == QLatin1String("clock-jump")) {
        // The default leap is 3700 seconds, a little over one hour.
        const qint64 ms = num(1, 3700000);
        if (!ok || ms < 1)
            return usage;
        m_device.jumpClock(ms);
        return done;
    }
    if (cmd == QLatin1String("config-fault") || cmd == QLatin1String("calib-fault")
        || cmd == QLatin1String("status-fault") || cmd == QLatin1String("boot-fault")) {
        const QString name = w.value(1).toLower();
        // N is not range-checked because a negative count has a meaning: "boot-fault nak -1" lasts
        // until off. An absent P is passed on as 0.
        const qint64 n = num(2, 1);
        const qint64 p = num(3, 0);
        if (!ok)
            return usage;
        // Command and table are tested together, so a word counts only for its own command:
        // "config-fault stray 2 5" sets that fault with count 2 and parameter 5, while
        // "status-fault nak" ends in the usage reply, as does a missing word.
        if (cmd == QLatin1String("config-fault") && lookup(ConfigFaults, name, &kind))
            m_device.setConfigFault(Sim::ConfigFault(kind), int(n), int(p));
        else if (cmd == QLatin1String("calib-fault") && lookup(CalibrationFaults, name, &kind))
            m_device.setCalibrationFault(Sim::CalibrationFault(kind), int(n), int(p));
        else if (cmd == QLatin1String("status-fault") && lookup(StatusFaults, name, &kind))
            m_device.setStatusFault(Sim::StatusFault(kind), int(n));
        else if (cmd == QLatin1String("boot-fault") && lookup(BootFaults, name, &kind))
            m_device.setBootLoaderFault(Sim::BootLoaderFault(kind), int(n), int(p));
        else
            return usage;
        return done;
    }
    if (cmd == QLatin1String("unplug")) {
        // Here -1 is a valid default: without S the cable stays out until replug or clear.
        const qint64 s = num(1, -1);
        if (!ok)
            return usage;
        m_device.unplug(int(s));
        return done;
    }
    if (cmd == QLatin1String("replug")) {
        m_device.replug();
        return done;
    }
    if (cmd == QLatin1String("power-cycle")) {
        m_device.powerCycle();
        return done;
    }
    if (cmd == QLatin1String("clear")) {
        m_device.clearFaults();
        return done;
    }
    return QStringLiteral("error: unknown command \"%1\" (try help)").arg(cmd);
}
