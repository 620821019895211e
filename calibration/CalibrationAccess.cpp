/*
 * Checks a typed password against a list of salted PBKDF2 hashes and can replace that list. The
 * constructor begins with the shipped entries and moves to those in the settings file if at least
 * one is usable. Checks then work on the list in memory, and storing writes the file first and
 * changes memory only once that has succeeded. Making and checking an entry share the same
 * normalising and derivation, so a change to either stops existing hashes from matching.
 */
#include "calibration/CalibrationAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QtNetwork/QPasswordDigestor>

namespace {

constexpr char kStoreFileName[] = "calibration_access.ini";
constexpr char kArrayKey[] = "passwords";
constexpr char kSaltKey[] = "salt";
constexpr char kHashKey[] = "hash";
constexpr char kIterationsKey[] = "iterations";
// Also the count the shipped hashes were made with: changing it alone would stop them matching.
// Stored entries carry their own count.
constexpr int kIterations = 60000;
// A stored entry asking for more rounds than this would freeze the page at every password check.
constexpr int kMostIterations = 1000000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// The two shipped passwords, salted and hashed with kIterations rounds.
const char* const kShipped[][2] = {
    {"2161a9cf87dd009e0ce421915e601d56", "f236f7699244cac6d3422859521e2b392999a3d1586119b341157ee47bb87c64"},
    {"2d80da84ff09367d9715af0bfaf6dd26", "ba880447be99725076021cf44aa29dea808e036dd09376f1b76b19bc10648651"},
};

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not show how much of the hash matched.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    quint8 difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= quint8(a[i]) ^ quint8(b[i]);
    return difference == 0;
}

QByteArray normalised(const QString& typed)
{
    // Letter case is ignored: "Abc" and "ABC" give the same bytes and so the same hash.
    return typed.toLower().toUtf8();
}

} // namespace

CalibrationAccess::CalibrationAccess(const QString& storePath)
    : m_storePath(storePath)
    , m_entries(shippedEntries())
{
    if (m_storePath.isEmpty() || !QFileInfo::exists(m_storePath))
        return;
    QSettings settings(m_storePath, QSettings::IniFormat);
    QList<Entry> stored;
    const int count = settings.beginReadArray(QLatin1String(kArrayKey));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        Entry entry;
        entry.salt = QByteArray::fromHex(settings.value(QLatin1String(kSaltKey)).toByteArray());
        entry.hash = QByteArray::fromHex(settings.value(QLatin1String(kHashKey)).toByteArray());
        entry.iterations = settings.value(QLatin1String(kIterationsKey)).toInt();
        // An entry with no salt, a hash that is not 32 bytes or a count outside 1 to 1000000 is
        // dropped by itself; the others still count.
        if (!entry.salt.isEmpty() && entry.hash.size() == kHashBytes && entry.iterations > 0
            && entry.iterations <= kMostIterations)
            stored.append(entry);
    }
    settings.endArray();
    // Stored entries replace the shipped ones rather than joining them.
    if (!stored.isEmpty())
        m_entries = stored;
}

QString CalibrationAccess::defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/')
        + QLatin1String(kStoreFileName);
}

QList<CalibrationAccess::Entry> CalibrationAccess::shippedEntries()
{
    QList<Entry> entries;
    for (const auto& shipped : kShipped)
        entries.append({QByteArray::fromHex(shipped[0]), QByteArray::fromHex(shipped[1]), kIterations});
    return entries;
}

CalibrationAccess::Entry CalibrationAccess::makeEntry(const QString& password)
{
    Entry entry;
    entry.salt.resize(kSaltBytes);
    // A fresh salt for each entry, so the same password stored twice gives two different hashes.
    for (qsizetype i = 0; i < entry.salt.size(); ++i)
        entry.salt[i] = char(QRandomGenerator::system()->bounded(256));
    entry.iterations = kIterations;
    entry.hash = pbkdf2Sha256(normalised(password), entry.salt, entry.iterations, kHashBytes);
    return entry;
}

bool CalibrationAccess::accepts(const QString& typed) const
{
    const QByteArray password = normalised(typed);
    bool accepted = false;
    // Goes through the whole list even after a match, so a check costs one derivation per entry.
    for (const Entry& entry : m_entries)
        accepted |= equalInConstantTime(pbkdf2Sha256(password, entry.salt, entry.iterations, kHashBytes), entry.hash);
    return accepted;
}

bool CalibrationAccess::store(const QStringList& passwords)
{
    QList<Entry> entries;
    for (const QString& password : passwords)
        entries.append(makeEntry(password));
    // Refused before the file is touched, so an empty list cannot wipe the stored passwords.
    if (entries.isEmpty() || m_storePath.isEmpty())
        return false;

    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    QSettings settings(m_storePath, QSettings::IniFormat);
    // Clears the old array first; going from three passwords to two would otherwise leave the
    // third one's keys in the file.
    settings.remove(QLatin1String(kArrayKey));
    settings.beginWriteArray(QLatin1String(kArrayKey), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QLatin1String(kSaltKey), entries[i].salt.toHex());
        settings.setValue(QLatin1String(kHashKey), entries[i].hash.toHex());
        settings.setValue(QLatin1String(kIterationsKey), entries[i].iterations);
    }
    settings.endArray();
    // Writes now rather than at some later point, so that status() can report a failure while the
    // old list is still in use.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    m_entries = entries;
    return true;
}

// PBKDF2 (RFC 8018) with HMAC-SHA256.
QByteArray CalibrationAccess::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                                           int length)
{
    // The empty result can never equal a stored hash, because the comparison rejects different
    // lengths.
    if (iterations <= 0 || length <= 0)
        return QByteArray();
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(length));
}
