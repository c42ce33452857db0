// The pictures of the settings dialogs, drawn by the program itself: the first-run wizard's
// machine (211) and side band (193), the mouse-key pictures of the settings sheet's general page
// (224 rotate, 225 zoom, 226 move), the caution of its advanced page (332), the view sketch of
// its colour page (210) and the magazine list's slot image (293).
#pragma once

#include <QImage>

inline constexpr int kBitmapWizardBand = 193;
inline constexpr int kBitmapViewColours = 210;
inline constexpr int kBitmapWizardMachine = 211;
inline constexpr int kBitmapKeyRotate = 224;
inline constexpr int kBitmapKeyZoom = 225;
inline constexpr int kBitmapKeyMove = 226;
inline constexpr int kBitmapMagazineSlot = 293;
inline constexpr int kBitmapCaution = 332;

/// Bitmap `id` of the list above; a null image for any other id. The pictures shown through
/// their mask (211, 210, 224 to 226, 293) stand on white, the mask colour, and are drawn without
/// smoothing so that no half-white edge is left when the white is taken away.
[[nodiscard]] QImage SettingsPicture(int id);
