// The signals a recording holds start from the channels in use and never override a selection
// the user narrowed.

#include "session/RecordingSelection.h"
#include "settings/SettingsManager.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Channels 1 to 4 as bits, bit 4 the internal temperature.
void apply(SettingsManager& aSettings, int aOn, int aSaved)
{
    // Channel n sits at bit n - 1, so aOn = 0b0101 switches channels 1 and 3 on and channels 2 and
    // 4 off. Both masks are written in full, which also clears whatever was set before.
    for (int n = 1; n <= 4; ++n) {
        aSettings.setAin_enable(n, aOn & (1 << (n - 1)));
        aSettings.setSave_ain_enable(n, aSaved & (1 << (n - 1)));
    }
    aSettings.setSave_temperature_enable(aSaved & 0x10);
}

// Reads the selection back in the bit layout apply() takes, so a test compares a single int:
// channels 1 and 2 plus the temperature give 0x13. The flags for channels in use do not enter the
// result.
int saved(const SettingsManager& aSettings)
{
    int bits = aSettings.save_temperature_enable() ? 0x10 : 0;
    for (int n = 1; n <= 4; ++n)
        if (aSettings.save_ain_enable(n))
            bits |= 1 << (n - 1);
    return bits;
}
} // namespace

class TestRecordingSelection : public QObject
{
    Q_OBJECT

private slots:
    void atStart_data();
    void atStart();
    void channelSwitchedOn_data();
    void channelSwitchedOn();
    void configurationSwitchesSeveralOn();

private:
    QTemporaryDir m_dir;
};

void TestRecordingSelection::atStart_data()
{
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("savedBefore");
    QTest::addColumn<int>("savedAfter");
    QTest::newRow("nothing selected: the channels in use") << 0b0101 << 0 << 0b0101;
    QTest::newRow("no channel in use") << 0 << 0 << 0;
    QTest::newRow("the user's selection is kept") << 0b1111 << 0b0010 << 0b0010;
    QTest::newRow("only the temperature is a selection too") << 0b1111 << 0x10 << 0x10;
}

void TestRecordingSelection::atStart()
{
    QFETCH(int, on);
    QFETCH(int, savedBefore);
    QFETCH(int, savedAfter);
    SettingsManager settings(m_dir.filePath(QStringLiteral("KORVEX-4.ini")));
    apply(settings, on, savedBefore);
    RecordingSelection selection(&settings);
    selection.selectChannelsInUse();
    QCOMPARE(saved(settings), savedAfter);
}

void TestRecordingSelection::channelSwitchedOn_data()
{
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("savedBefore");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("savedAfter");
    QTest::newRow("first channel on") << 0 << 0 << 3 << 0b0100;
    // With no signal chosen, channel 4 brings the channels already in use along: 0b0011 and 0b1000
    // give 0b1011.
    QTest::newRow("nothing selected: with the others in use") << 0b0011 << 0 << 4 << 0b1011;
    QTest::newRow("a selection is kept as it is") << 0b0011 << 0b0011 << 4 << 0b0011;
    QTest::newRow("a channel switched on again stays unselected") << 0b0001 << 0b0001 << 3 << 0b0001;
    QTest::newRow("temperature chosen") << 0 << 0x10 << 1 << 0x10;
}

// A configuration switches channels on one by one: all of them are selected.
void TestRecordingSelection::configurationSwitchesSeveralOn()
{
    SettingsManager settings(m_dir.filePath(QStringLiteral("KORVEX-4.ini")));
    apply(settings, 0, 0);
    RecordingSelection selection(&settings);
    settings.setAin_enable(1, true);
    settings.setAin_enable(2, true);
    settings.setAin_enable(4, true);
    // The three switches come without a pause, so the selection made for channel 1 must not pass
    // for a user's choice that shuts out channels 2 and 4.
    QTRY_COMPARE(saved(settings), 0b1011);
}

void TestRecordingSelection::channelSwitchedOn()
{
    QFETCH(int, on);
    QFETCH(int, savedBefore);
    QFETCH(int, channel);
    QFETCH(int, savedAfter);
    SettingsManager settings(m_dir.filePath(QStringLiteral("KORVEX-4.ini")));
    // The starting state is complete before RecordingSelection is built, so its reaction to a
    // channel going on cannot alter what the row prepared.
    apply(settings, on, savedBefore);
    RecordingSelection selection(&settings);
    settings.setAin_enable(channel, true);
    // QTRY_COMPARE keeps the event loop running until the values match or time runs out, so the
    // selection may follow after the setter has returned.
    QTRY_COMPARE(saved(settings), savedAfter);
    // Switching it off again leaves the selection alone.
    settings.setAin_enable(channel, false);
    QCOMPARE(saved(settings), savedAfter);
}

QTEST_GUILESS_MAIN(TestRecordingSelection)
#include "tst_recording_selection.moc"
