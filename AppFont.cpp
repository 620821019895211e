/*
 * Works out a changed copy of the application font and installs it only when a known family or a
 * multiplier other than 100 was given. adjust() depends on its arguments alone, while apply()
 * supplies the current font and the installed families. Scaling starts from the current font, so
 * applying 150 twice takes 10 pt to 15 and then 22.5.
 */
#include "AppFont.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

namespace AppFont {

Result adjust(const QFont& base, const QString& family, int multiplierPercent, const QStringList& knownFamilies)
{
    Result result;
    result.font = base;
    bool familyFound = false;
    if (!family.isEmpty()) {
        familyFound = knownFamilies.contains(family, Qt::CaseSensitive);
        if (familyFound)
            result.font.setFamily(family);
        else
            result.familyUnknown = true;
    }
    if (multiplierPercent != 100) {
        // pixelSize() is -1 for a font sized in points, so each font is scaled in its own unit.
        if (result.font.pixelSize() < 1)
            result.font.setPointSizeF(multiplierPercent * result.font.pointSizeF() / 100.0);
        else
            result.font.setPixelSize(int(std::round(multiplierPercent * result.font.pixelSize() / 100.0)));
    }
    result.install = familyFound || multiplierPercent != 100;
    return result;
}

void apply(const QString& family, int multiplierPercent)
{
    const Result result = adjust(QGuiApplication::font(), family, multiplierPercent, QFontDatabase::families());
    if (result.familyUnknown)
        qWarning() << "GUI: kayitli yazi tipi bulunamadi, sistem varsayilani kullanilacak:" << family;
    if (result.install)
        QGuiApplication::setFont(result.font);
}

} // namespace AppFont
