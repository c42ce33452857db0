// Range messages and the unit texts of values.
#include "app/settings/RangeError.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"

#include "platform/CNumber.h"

#include <QLabel>

namespace {

constexpr int kIdsRange = 43044;
constexpr int kIdsLessThan = 43045;
constexpr int kIdsAtMost = 61205;
constexpr int kIdsGreaterThan = 61206;
constexpr int kIdsAtLeast = 61207;
constexpr int kIdsAtMost2 = 61210;
constexpr int kIdsDegreeSuffix = 42960;
constexpr int kIdsSecondSuffix = 61212;

// A value cut toward zero, as an int conversion does.
std::string formatWhole(double value)
{
    return platform::formatC("%d", static_cast<int>(value));
}

int showText(const std::string& text, const std::string& lead = {})
{
    return BusyMessageBox(QString::fromStdString(lead.empty() ? text : lead + "\n" + text), gui::MB_OK, 0);
}

} // namespace

LengthFormat UserLengthFormat()
{
    SettingsHost* host = GetSettingsHost();
    const CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    return LengthFormat{settings != nullptr ? settings->unit : 0, InterfaceDecimalMark()};
}

void ShowLengthUnit(std::span<QLabel* const> labels)
{
    const QString unit = QString::fromStdString(UserLengthFormat().unitText());
    for (QLabel* label : labels)
        label->setText(unit);
}

std::string GetUnitSuffix(const int* unitKind)
{
    switch (*unitKind) {
    case kUnitMm:
        return "(mm)";
    case kUnitInch:
        return "(inch)";
    case kUnitFeed:
        return "(mm/min)";
    case kUnitSpindle:
        return "(rpm)";
    case kUnitNone:
        return {};
    case kUnitDegree:
        return LoadString(kIdsDegreeSuffix);
    case kUnitSeconds:
        return LoadString(kIdsSecondSuffix);
    default:
        return "(" + UserLengthFormat().unitText() + ")";
    }
}

std::string FormatUnitValue(const double* value, const int* unitKind)
{
    switch (*unitKind) {
    case kUnitFeed:
        return platform::formatC("%.2lf", *value);
    case kUnitSpindle:
    case kUnitSeconds:
        return formatWhole(*value);
    case kUnitDegree:
        return FormatFixed2(*value);
    default:
        return UserLengthFormat().format(*value, /*convert=*/true);
    }
}

std::string FormatRangeError(int messageKind, const std::string& low, const std::string& high,
                             const std::string& suffix)
{
    const auto single = [&](int id) { return platform::formatC(LoadString(id).c_str(), low.c_str(), suffix.c_str()); };
    switch (messageKind) {
    case 5:
        return single(kIdsLessThan);
    case 6:
        return single(kIdsAtMost);
    case 7:
        return single(kIdsGreaterThan);
    case 8:
        return single(kIdsAtLeast);
    case 9:
        return single(kIdsAtMost2);
    default:
        return platform::formatC(LoadString(kIdsRange).c_str(), low.c_str(), high.c_str(), suffix.c_str());
    }
}

int ShowRangeError(int messageKind, const double* low, const double* high, const int* unitKind)
{
    return showText(FormatRangeError(messageKind, FormatUnitValue(low, unitKind), FormatUnitValue(high, unitKind),
                                     GetUnitSuffix(unitKind)));
}

int ShowRangeError(int messageKind, double low, double high, bool /*flag1*/, bool /*flag2*/,
                   const std::string& /*label*/, int unitKind)
{
    return ShowRangeError(messageKind, &low, &high, &unitKind);
}

int ShowRangeErrorDefault(int messageKind, const double& low, const double& high)
{
    return ShowAngleRangeError(messageKind, &low, &high);
}

int ShowAngleRangeError(int messageKind, const double* low, const double* high)
{
    const int degrees = kUnitDegree;
    return ShowRangeError(messageKind, low, high, &degrees);
}

int ShowLengthRangeError(int messageKind, const double* low, const double* high, const std::string& lead)
{
    const int length = kUnitLength;
    const LengthFormat format = UserLengthFormat();
    return showText(FormatRangeError(messageKind, format.formatTrunc(*low, /*round=*/false),
                                     format.format(*high, /*convert=*/true), GetUnitSuffix(&length)),
                    lead);
}

int ShowPlainRangeError(const double* low, const double* high, const QString& unitText, const std::string& lead)
{
    return showText(FormatRangeError(1, platform::formatC("%.2lf", *low), platform::formatC("%.2lf", *high),
                                     unitText.toStdString()),
                    lead);
}

std::string FieldValueLead(const std::string& field, const std::string& value, const std::string& suffix)
{
    return field + " の値 " + value + (suffix.empty() ? "" : " " + suffix) + " は範囲外です。";
}
