#pragma once
// The settings dialog as a template: its controls in creation order (which is also the
// order Tab walks them), their captions and their rectangles in dialog units. The toolkit
// layer builds its widgets from this table; the model names the controls by these ids.
#include <vector>

namespace configurator {

enum ControlId : int {
  kNoId = 0,  // group boxes and labels that nothing addresses
  kSaveButton = 1012,
  kExitButton = 1013,
  kRadio640x480 = 1014,
  kRadio800x600 = 1015,
  kRadio1024x768 = 1016,
  kRadio1280x1024 = 1017,
  kFullscreenCheck = 1018,
  kSaveAndRunButton = 1019,
  kDebugModeCheck = 1023,
  kNoShadowsCheck = 1024,
  kTgaRadio = 1025,
  kJpegRadio = 1026,
  kGammaDisplay = 1029,
  kGamma1Button = 1039,
  kGamma2Button = 1040,
  kGamma3Button = 1041,
  kGammaAddButton = 1042,
  kMenuRunCheck = 1043,
  kInvertMouseCheck = 1044,
  kSensitivityEdit = 1045,
};

enum class ControlKind { GroupBox, PushButton, RadioButton, CheckBox, Static, Edit };

struct DialogRect {
  int x, y, width, height;
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* caption;
  DialogRect rect;
  bool tabStop;
  bool startsGroup;  // radios up to the next group start form one exclusive group
};

struct DialogTemplate {
  const char* caption;
  const char* fontName;
  int fontPoints;
  int width, height;  // dialog units
};

extern const DialogTemplate kSettingsDialogTemplate;
// Creation order.
const std::vector<ControlTemplate>& SettingsDialogControls();

// The radios that share a group with the given radio, in creation order (empty when the id
// is not a radio).
std::vector<int> RadioGroupOf(int id);

// Dialog units to pixels: x and widths in quarters of the average character width, y and
// heights in eighths of the font height, each rounded to the nearest pixel.
struct PixelRect {
  int x, y, width, height;
};
struct DialogBaseUnits {
  int x, y;
};
// The average width is taken over the 52 letters A-Z a-z, as dialog managers measure it.
DialogBaseUnits BaseUnitsFromFont(int alphabetWidthPixels, int fontHeightPixels);
PixelRect DialogUnitsToPixels(const DialogRect& rect, DialogBaseUnits units);

}  // namespace configurator
