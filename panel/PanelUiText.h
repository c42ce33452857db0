// Window texts of the panel's dialogs in the panel's language.
#pragma once

#include "panel/PanelStrings.h"

#include <QString>

/// `english` or `japanese` (UTF-8) by the panel's language.
[[nodiscard]] inline QString PanelUiText(const char* english, const char* japanese)
{
    return QString::fromUtf8(PanelUiChoice(english, japanese));
}
