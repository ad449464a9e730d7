/*
 * Holds the settings dialog as data: the window caption, font and size, and the control table in
 * creation order. It also has the helpers that turn the table into radio groups and pixels.
 * RadioGroupOf numbers groups by their startsGroup flags, and DialogUnitsToPixels scales a
 * rectangle by the base units that BaseUnitsFromFont derives from a measured font.
 */
#include "configurator/model/dialog_layout.h"

namespace configurator {

// Width 289 and height 164 are in dialog units; DialogUnitsToPixels turns them into the client
// size.
const DialogTemplate kSettingsDialogTemplate = {"Brivane Engine Config", "Tahoma", 9, 289, 164};

namespace {
using K = ControlKind;
// id, kind, caption, rectangle, tab stop, starts a group.
const std::vector<ControlTemplate> kControls = {
    {kNoId, K::GroupBox, "Rezolutie", {4, 9, 75, 88}, false, false},
    {kSaveButton, K::PushButton, "Salveaza", {198, 14, 82, 13}, true, false},
    {kExitButton, K::PushButton, "Iesire", {198, 41, 82, 11}, true, false},
    {kRadio640x480, K::RadioButton, "640x480", {9, 25, 63, 8}, false, true},
    {kRadio800x600, K::RadioButton, "800x600", {9, 36, 63, 8}, false, false},
    {kRadio1024x768, K::RadioButton, "1024x768", {9, 47, 63, 8}, false, false},
    {kRadio1280x1024, K::RadioButton, "1280x1024", {9, 60, 63, 8}, false, false},
    {kFullscreenCheck, K::CheckBox, "Fullscreen", {10, 76, 63, 12}, true, false},
    {kNoId, K::GroupBox, "Optiuni", {89, 9, 92, 116}, false, false},
    {kDebugModeCheck, K::CheckBox, "Debug Mode", {95, 25, 76, 10}, true, false},
    {kNoShadowsCheck, K::CheckBox, "Fara Umbre", {95, 39, 72, 14}, true, false},
    {kNoId, K::Static, "Screenshot-uri:", {95, 90, 45, 9}, false, true},
    {kTgaRadio, K::RadioButton, "TGA", {135, 105, 31, 11}, false, false},
    {kJpegRadio, K::RadioButton, "JPEG", {95, 105, 35, 11}, false, false},
    {kSaveAndRunButton, K::PushButton, "Salveaza Si Ruleaza", {198, 29, 82, 11}, true, false},
    {kNoId, K::GroupBox, "Gamma Correction", {5, 130, 177, 27}, false, false},
    {kGammaDisplay, K::Static, "NULL", {155, 140, 21, 9}, false, true},
    {kGamma1Button, K::PushButton, "1.0f", {10, 140, 34, 10}, true, false},
    {kGamma2Button, K::PushButton, "2.0f", {45, 140, 34, 10}, true, false},
    {kGamma3Button, K::PushButton, "3.0f", {80, 140, 34, 10}, true, false},
    {kGammaAddButton, K::PushButton, "Add 0.25f", {115, 140, 34, 10}, true, false},
    {kMenuRunCheck, K::CheckBox, "Cu Meniu", {95, 55, 71, 10}, true, false},
    {kInvertMouseCheck, K::CheckBox, "Inverseaza Mouseul", {95, 70, 75, 10}, true, false},
    {kNoId, K::GroupBox, "Senzitivitate Mouse", {190, 60, 90, 75}, false, false},
    {kNoId, K::Static, "Poti scrie valori intre 1 si 100, altele pot cauza probleme.", {195, 70, 80, 40}, false, false},
    {kSensitivityEdit, K::Edit, "", {230, 114, 30, 12}, true, false},
    {kNoId, K::Static, "Valoare:", {195, 115, 30, 10}, false, true},
};

// Rounds half away from zero, with the product in long long so value*numerator cannot overflow
// int. For example, -2*5/4 = -2.5 gives -((10+2)/4) = -3. Every shown call passes a denominator of
// 4 or 8.
int MulDivRounded(int value, int numerator, int denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}
}  // namespace

const std::vector<ControlTemplate>& SettingsDialogControls() { return kControls; }

// The group counter starts at 0 and grows at each startsGroup row, radio or not; the
// "Screenshot-uri:" label thus separates TGA and JPEG from the sizes. An unknown id leaves wanted
// at -1, which matches no group and returns an empty list.
std::vector<int> RadioGroupOf(int id) {
  int group = 0, wanted = -1;
  std::vector<std::pair<int, int>> radios;  // group number, id
  for (const ControlTemplate& control : kControls) {
    if (control.startsGroup) ++group;
    if (control.kind != ControlKind::RadioButton) continue;
    radios.emplace_back(group, control.id);
    if (control.id == id) wanted = group;
  }
  std::vector<int> members;
  for (const auto& [number, member] : radios)
    if (number == wanted) members.push_back(member);
  return members;
}

// Example: an alphabet 364 pixels wide gives (364/26+1)/2 = (14+1)/2 = 7. A zero width yields 0,
// which MeasureBaseUnits replaces with its fallback units.
DialogBaseUnits BaseUnitsFromFont(int alphabetWidthPixels, int fontHeightPixels) {
  return {(alphabetWidthPixels / 26 + 1) / 2, fontHeightPixels};
}

// Example with units {7, 15}: a y of 140 gives 140*15/8 = 262.5, rounded to 263.
PixelRect DialogUnitsToPixels(const DialogRect& rect, DialogBaseUnits units) {
  return {MulDivRounded(rect.x, units.x, 4), MulDivRounded(rect.y, units.y, 8), MulDivRounded(rect.width, units.x, 4),
          MulDivRounded(rect.height, units.y, 8)};
}

}  // namespace configurator
