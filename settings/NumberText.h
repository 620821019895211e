#pragma once

#include <QLocale>
#include <QString>

// Numbers that the user types are kept as text and read with the C locale, so the decimal
// separator is always a point whatever the system locale says.
class NumberText
{
public:
    // The C locale without group separators.
    static const QLocale &cLocale();

    // The text as a single-precision number; a text that is not a number reads as 0.
    static float toFloat(const QString &text);

    // A number in the C locale: format 'g', 'f' or 'e' as QLocale::toString takes it.
    static QString toText(double value, char format, int precision);

    // The shortest general-format text, with at most 6 significant digits where they suffice,
    // that reads back as exactly aValue: a number shown and stored this way is sent unchanged.
    static QString floatText(float aValue);
};
