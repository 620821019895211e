#include "record/ConfigFileCheck.h"

#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"

#include <QLocale>
#include <QMetaType>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QString notValid(const QString& key, const QString& value)
{
    return QObject::tr("%1=%2 is not a valid value").arg(key, value.left(40));
}

bool isBoolText(const QString& text)
{
    return text == QLatin1String("true") || text == QLatin1String("false");
}

} // namespace

QString ConfigFileCheck::problem(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return QObject::tr("it cannot be read as an INI file");
    const QString number = ConfigurationFile::numberProblem(path);
    if (!number.isEmpty())
        return number;

    // The store writes its own sections and keys: a file of defaults is the reference, and a
    // store loaded from the file shows what it kept of each value.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return QObject::tr("no scratch folder to check it in");
    const QString referencePath = scratch.filePath(QStringLiteral("reference.ini"));
    SettingsManager defaults(scratch.filePath(QStringLiteral("defaults-store.ini")));
    defaults.saveToFile(referencePath);
    SettingsManager loaded(scratch.filePath(QStringLiteral("loaded-store.ini")));
    loaded.loadFromFile(path);
    QSettings reference(referencePath, QSettings::IniFormat);

    int known = 0;
    const QString metaSection = QStringLiteral("meta");
    for (const QString& section : reference.childGroups()) {
        if (section == metaSection)
            continue;
        reference.beginGroup(section);
        file.beginGroup(section);
        const QStringList keys = reference.childKeys();
        for (const QString& key : keys) {
            if (!file.contains(key))
                continue;
            ++known;
            const QByteArray name = key.toLatin1();
            const QVariant fallback = defaults.property(name.constData());
            const QVariant kept = loaded.property(name.constData());
            const QVariant raw = file.value(key);
            const QString text = raw.toString();
            // A list (a value with bare commas) is never one of the store's values. A file this
            // process wrote may come back with its values' own types.
            if (raw.typeId() == QMetaType::QStringList || !raw.canConvert<QString>())
                return notValid(key, raw.toStringList().join(QLatin1Char(',')));
            switch (fallback.typeId()) {
            case QMetaType::Int: {
                bool ok = false;
                const int value = text.trimmed().toInt(&ok);
                if (!ok || kept.toInt() != value)
                    return notValid(key, text);
                break;
            }
            case QMetaType::Bool:
                if (!isBoolText(text.trimmed()))
                    return notValid(key, text);
                break;
            default: {
                if (kept.toString() != text)
                    return QObject::tr("%1 is longer than %2 characters").arg(key).arg(kept.toString().size());
                // Settings whose default is a number are numbers typed by the user.
                bool numericSetting = false;
                QLocale::c().toDouble(fallback.toString(), &numericSetting);
                bool ok = false;
                QLocale::c().toDouble(text.trimmed(), &ok);
                if (numericSetting && !ok)
                    return notValid(key, text);
                break;
            }
            }
        }
        file.endGroup();
        reference.endGroup();
    }
    if (known == 0)
        return QObject::tr("it holds none of the settings");
    return QString();
}
