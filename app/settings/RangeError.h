// Messages about values out of range: the limits written in the unit of the value, followed by
// the unit's suffix, in one of the program's range sentences, shown as a busy message box.
#pragma once

#include "app/document/Units.h"

#include <QString>

#include <span>
#include <string>

class QLabel;

/// Unit kinds of a value: how it is written and which suffix follows it.
enum UnitKind : int {
    kUnitLength = 0,  ///< the user's length unit, "(mm)" or "(inch)"
    kUnitMm = 1,      ///< written as a length, "(mm)"
    kUnitInch = 2,    ///< written as a length, "(inch)"
    kUnitFeed = 3,    ///< "%.2lf", "(mm/min)"
    kUnitSpindle = 4, ///< whole revolutions, "(rpm)"
    kUnitNone = 5,    ///< written as a length, no suffix
    kUnitDegree = 6,  ///< "%.2lf", "(度)"
    kUnitSeconds = 7, ///< whole seconds, "(sec)"
};

/// The user's length unit with the interface's decimal mark.
[[nodiscard]] LengthFormat UserLengthFormat();
/// Writes the user's length unit, "mm" or "inch", into every label.
void ShowLengthUnit(std::span<QLabel* const> labels);
/// The suffix shown after a value of `unitKind`; kinds not listed are lengths.
[[nodiscard]] std::string GetUnitSuffix(const int* unitKind);
/// `value` written as values of `unitKind` are; lengths in millimetres are converted to the
/// user's unit.
[[nodiscard]] std::string FormatUnitValue(const double* value, const int* unitKind);
/// The message of `messageKind` (1 to 4 a range, 5 to 9 a single limit) with the limits; the
/// shown text.
[[nodiscard]] std::string FormatRangeError(int messageKind, const std::string& low, const std::string& high,
                                           const std::string& suffix);
/// Shows the range message of `messageKind` for `low`..`high` of `unitKind`; the box's answer.
int ShowRangeError(int messageKind, const double* low, const double* high, const int* unitKind);
/// The same with the caller's two flags and label, which the message does not use.
int ShowRangeError(int messageKind, double low, double high, bool flag1, bool flag2, const std::string& label,
                   int unitKind);
/// The range message for angles: both limits "%.2lf" and the suffix "(度)".
int ShowRangeErrorDefault(int messageKind, const double& low, const double& high);
/// The same for angles (degrees).
int ShowAngleRangeError(int messageKind, const double* low, const double* high);
/// The same for lengths, the low limit cut (not rounded) to the unit's places. A non-empty
/// `lead` (which field holds which value) is shown on a line of its own before the message.
int ShowLengthRangeError(int messageKind, const double* low, const double* high, const std::string& lead = {});
/// "low から high <unitText> の範囲を入力してください。" with both limits "%.2lf", after `lead`.
int ShowPlainRangeError(const double* low, const double* high, const QString& unitText, const std::string& lead = {});
/// The line that names the refused field and its value: "Y の値 120.80 (mm) は範囲外です。".
[[nodiscard]] std::string FieldValueLead(const std::string& field, const std::string& value, const std::string& suffix);
