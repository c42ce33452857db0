// The numeric entry filter and trimmed number texts.
#include "app/controls/NumericEdit.h"

#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/Units.h"

#include <QLineEdit>

#include <cstdio>

namespace {

constexpr int kDefaultPlaces = 2;
constexpr int kInchPlaces = 4;

bool isInchUnit()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr && host->Settings() != nullptr && host->Settings()->unit == 1;
}

} // namespace

QString GetDecimalMark()
{
    return QString(QChar(InterfaceDecimalMark()));
}

QString FilterNumericText(const QString& text, int fixedTwo, int places)
{
    if (text.isEmpty())
        return {};
    const QChar mark(InterfaceDecimalMark());
    QString kept;
    bool markSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c == QLatin1Char('-') && i == 0))
            kept += c;
        else if (c == mark && !markSeen) {
            kept += c;
            markSeen = true;
        }
    }
    if (kept.isEmpty() || !markSeen)
        return kept;
    const qsizetype markAt = kept.indexOf(mark);
    if (markAt == kept.size() - 1)
        return places == 0 ? kept.left(markAt) : kept;
    const int maxPlaces = places >= 0     ? places
                          : fixedTwo != 0 ? kDefaultPlaces
                          : isInchUnit()  ? kInchPlaces
                                          : kDefaultPlaces;
    if (kept.size() - markAt - 1 > maxPlaces)
        kept.truncate(markAt + 1 + maxPlaces);
    return kept;
}

QString FilterNumericEdit(QLineEdit* edit, int fixedTwo, int places)
{
    if (edit == nullptr)
        return {};
    const QString text = edit->text();
    QString filtered = FilterNumericText(text, fixedTwo, places);
    if (filtered != text) {
        edit->setText(filtered); // fires textChanged again: the second pass
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
    return filtered;
}

QString FormatNumberTrimmed(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    QString text = QString::fromLatin1(buffer);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), QChar(InterfaceDecimalMark()));
    return text;
}
