#pragma once
// Numbers in tests under any locale: texts that files and documents hold
// use "." whatever the locale; what a user types uses the locale's own
// decimal separator.

#include <charconv>
#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

#include "support/Locale_Texts.h"

namespace tessaran::test {

// A number written with ".", as files hold them (std::stod would follow the
// C library's locale and stop at the point under a comma locale).
inline double PointNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
inline double PointNumber(const std::string &text) { return PointNumber(std::string_view(text)); }
inline double PointNumber(const char *text) { return PointNumber(std::string_view(text)); }
inline double PointNumber(const QString &text) { return PointNumber(text.toStdString()); }

// The keys a user of this locale types for a number written with ".".
inline QString Typed(const QString &pointText)
{
    QString text = pointText;
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A text as the program shows it: each point between two digits becomes the
// user's decimal separator (a sentence's full stop stays).
inline QString Localised(const QString &pointText) { return QString::fromStdString(Localised(pointText.toStdString())); }
inline QString Localised(const char *pointText) { return Localised(QString::fromUtf8(pointText)); }

} // namespace tessaran::test
