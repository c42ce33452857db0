// The filter every numeric edit box runs on each change of its text: only a well-formed decimal
// number stays in the box while the user types, with the interface language's decimal mark and
// a bounded number of decimal places; and the trimmed number text that fills such boxes.
#pragma once

#include <QString>

class QLineEdit;

/// Filters the text of `edit`, puts the result back when it differs (caret at its end, scrolled
/// into view) and returns it. Connected to textChanged, which also fires for the text put back,
/// so "12." left by a first pass with 0 places becomes "12" on the second. A null edit gives ""
/// and touches nothing. `fixedTwo` and `places` as for FilterNumericText.
QString FilterNumericEdit(QLineEdit* edit, int fixedTwo, int places);

/// Keeps the digits, the first decimal mark and a '-' that is the text's first character. More
/// than the allowed decimal places are cut (not rounded): `places` when it is 0 or more, else 2
/// when `fixedTwo` is non-zero, else 2 in millimetres and 4 in inches. A mark left last stays
/// (the user goes on typing) unless `places` is 0.
[[nodiscard]] QString FilterNumericText(const QString& text, int fixedTwo, int places);

/// The interface language's decimal mark: "," or ".".
[[nodiscard]] QString GetDecimalMark();

/// `value` with six decimals, the trailing zeros and a bare decimal mark removed, written with
/// the interface's decimal mark: 12.5 -> "12.5", 12.0 -> "12", 0.0 -> "0".
[[nodiscard]] QString FormatNumberTrimmed(double value);
