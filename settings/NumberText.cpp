/*
 * Converts numbers to text and back through one shared locale object, so both directions follow
 * the same rules.
 */
#include "settings/NumberText.h"

#include <cmath>

const QLocale &NumberText::cLocale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        return c;
    }();
    return locale;
}

// A caller cannot tell an empty or malformed text from a typed 0.
float NumberText::toFloat(const QString &text)
{
    bool ok = false;
    const float value = cLocale().toFloat(text, &ok);
    return ok ? value : 0.0f;
}

QString NumberText::toText(double value, char format, int precision)
{
    return cLocale().toString(value, format, precision);
}

QString NumberText::floatText(float aValue)
{
    // Nine significant digits tell every single-precision number apart.
    constexpr int kShortPrecision = 6;
    constexpr int kExactPrecision = 9;
    // NaN never equals itself, so the read-back test below could not succeed for it.
    if (!std::isfinite(aValue))
        return toText(double(aValue), 'g', kShortPrecision);
    // 0.1f passes at six digits; 16777216 needs eight, since 1.67772e+07 reads back as 16777200.
    for (int precision = kShortPrecision; precision < kExactPrecision; ++precision) {
        const QString text = toText(double(aValue), 'g', precision);
        bool ok = false;
        const float back = cLocale().toFloat(text, &ok);
        if (ok && back == aValue)
            return text;
    }
    return toText(double(aValue), 'g', kExactPrecision);
}
