#include "settings/NumberText.h"

const QLocale &NumberText::cLocale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        return c;
    }();
    return locale;
}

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
