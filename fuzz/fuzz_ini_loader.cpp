// A settings file from disk (the program's own or a user's configuration file): load it, save
// it and load the saved copy again.
#include "FuzzInput.h"
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.ini"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SettingsManager store(dir.filePath(QStringLiteral("store.ini")));
    ConfigurationFile::load(store, path);
    const QString saved = ConfigurationFile::save(store, dir.filePath(QStringLiteral("saved")));
    SettingsManager again(dir.filePath(QStringLiteral("store2.ini")));
    FUZZ_CHECK(ConfigurationFile::load(again, saved));
    // What the program writes, it reads back unchanged.
    const QString resaved = ConfigurationFile::save(again, dir.filePath(QStringLiteral("resaved")));
    QFile first(saved), second(resaved);
    FUZZ_CHECK(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    FUZZ_CHECK(first.readAll() == second.readAll());
    return 0;
}
