#pragma once

#include <QByteArray>
#include <QLocale>

// Numbers in fixed notation with a given count of decimals, byte for byte as
// QLocale::toString(value, 'f', decimals) writes them in UTF-8, but without building a
// QString for each. A recording writes five of them per sample, a thousand samples a second.
//
// Ties round away from zero and a negative value that rounds to zero keeps its sign, as
// QLocale does. Locales with digits other than 0-9, group separators, values that are not
// finite or too large for the fast path are handed to QLocale itself.
class FixedDecimalFormat
{
public:
    explicit FixedDecimalFormat(const QLocale& locale = QLocale::c());

    void append(QByteArray& out, double value, int decimals) const;
    QByteArray format(double value, int decimals) const;

private:
    QLocale m_locale;
    QByteArray m_negativeSign;
    QByteArray m_decimalPoint;
    bool m_fast = false;
};
