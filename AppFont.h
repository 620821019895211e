#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The user's font choice applied to the application font: a family (may be empty) and a size
// multiplier in percent (100 keeps the size).
namespace AppFont {

struct Result {
    QFont font;
    bool install = false;       // false: leave the application font untouched
    bool familyUnknown = false; // a family was asked for that the system does not have
};

Result adjust(const QFont& base, const QString& family, int multiplierPercent, const QStringList& knownFamilies);

// Applies adjust() to the running application, logging an unknown family.
void apply(const QString& family, int multiplierPercent);

} // namespace AppFont
