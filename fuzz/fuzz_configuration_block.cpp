// A received 1200-byte configuration block: the checks, the read, the store and the way back.
#include "FuzzInput.h"
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "settings/SettingsManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QByteArray block = in.take(ConfigurationBlock::kSize);
    if (ConfigurationBlock::check(block) != ConfigurationBlock::Rejection::None)
        return 0;

    ConfigurationBlock received;
    received.readFrom(block);
    static QTemporaryDir dir;
    SettingsManager store(dir.filePath(QStringLiteral("store.ini")));
    ConfigurationMapping::applyToSettings(received, store);
    const std::array<float, 4> tare = ConfigurationMapping::tareOffsets(received);

    ConfigurationBlock outgoing = received;
    ConfigurationMapping::fillFromSettings(outgoing, store, tare);
    const QByteArray sent = outgoing.toBytes();
    FUZZ_CHECK(sent.size() == ConfigurationBlock::kSize);
    for (int channel = 1; channel <= 4; ++channel) {
        FUZZ_CHECK(outgoing.name(channel).size() <= ConfigurationBlock::kTextFieldUnits);
        FUZZ_CHECK(outgoing.unit(channel).size() <= ConfigurationBlock::kTextFieldUnits);
    }
    return 0;
}
