#include "configurator/model/config_model.h"

#include "configurator/model/dialog_layout.h"

namespace configurator {
namespace {

struct SizeRadio {
  int id, width, height;
};
// In the order saving tests them: with more than one checked, the last one wins.
constexpr SizeRadio kSizeRadios[] = {
    {kRadio640x480, 640, 480},
    {kRadio800x600, 800, 600},
    {kRadio1024x768, 1024, 768},
    {kRadio1280x1024, 1280, 1024},
};

// The settings file keeps flags as bytes: only the low 8 bits of the number count.
bool LowByteSet(int value) { return (value & 0xFF) != 0; }

// The edit box holds one line; the file line takes at most 127 bytes of it, cut on a
// character boundary so the file stays valid UTF-8.
std::string SensitivityForFile(std::string text) {
  size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd != std::string::npos) text.resize(lineEnd);
  constexpr size_t kMaxBytes = 127;
  if (text.size() > kMaxBytes) {
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

}  // namespace

std::string FormatGammaDisplay(float gamma) { return FormatFixed2(gamma) + "f"; }

SettingsDialog::SettingsDialog(DialogControls& controls, DialogHost& host, EngineLauncher& launcher,
                               std::string settingsPath)
    : controls_(controls), host_(host), launcher_(launcher), settingsPath_(std::move(settingsPath)) {}

void SettingsDialog::ShowGamma() { controls_.SetText(kGammaDisplay, FormatGammaDisplay(gamma_)); }

void SettingsDialog::LoadSettingsIntoDialog() {
  ConfiguratorSettings settings;
  settings.gamma = gamma_;
  ReadConfiguratorSettings(settingsPath_, settings);  // no file: the defaults, no message

  bool sizeChosen = false;
  for (const SizeRadio& radio : kSizeRadios) {
    if (settings.width == radio.width) {
      controls_.SetChecked(radio.id, true);
      sizeChosen = true;
    }
  }
  // Any other width: no size chosen (the height is never looked at).
  if (!sizeChosen)
    for (const SizeRadio& radio : kSizeRadios) controls_.SetChecked(radio.id, false);

  controls_.SetChecked(kFullscreenCheck, settings.fullscreen == 1);
  controls_.SetChecked(settings.shotAsTga ? kTgaRadio : kJpegRadio, true);
  controls_.SetChecked(kDebugModeCheck, LowByteSet(settings.debugPrint));
  controls_.SetChecked(kNoShadowsCheck, LowByteSet(settings.noShadows));
  gamma_ = settings.gamma;
  ShowGamma();
  controls_.SetChecked(kMenuRunCheck, LowByteSet(settings.menuRun));
  controls_.SetChecked(kInvertMouseCheck, LowByteSet(settings.invertMouse));
  controls_.SetText(kSensitivityEdit, std::to_string(settings.sensitivity));
}

bool SettingsDialog::SaveSettingsFromDialog() {
  SettingsFileValues values;
  for (const SizeRadio& radio : kSizeRadios) {
    if (controls_.IsChecked(radio.id)) {
      values.width = radio.width;
      values.height = radio.height;
    }
  }
  values.fullscreen = controls_.IsChecked(kFullscreenCheck) ? 1 : 0;
  // JPEG unless only TGA is checked.
  values.shotAsJpeg = controls_.IsChecked(kJpegRadio) || !controls_.IsChecked(kTgaRadio);
  values.noShadows = controls_.IsChecked(kNoShadowsCheck);
  values.debugPrint = controls_.IsChecked(kDebugModeCheck);
  values.gamma = gamma_;
  values.menuRun = controls_.IsChecked(kMenuRunCheck);
  values.invertMouse = controls_.IsChecked(kInvertMouseCheck);
  values.sensitivity = SensitivityForFile(controls_.GetText(kSensitivityEdit));

  std::string error;
  if (ReplaceFileContents(settingsPath_, FormatSettingsFile(values), &error)) return true;
  host_.ShowMessageBox(kErrorCaption, "The settings could not be saved to " + settingsPath_ + ":\n" + error);
  return false;
}

void SettingsDialog::StartEngineAndQuit() {
  LaunchResult launch = launcher_.StartEngine();
  if (!launch.started) host_.ShowMessageBox(kErrorCaption, "The engine could not be started:\n" + launch.error);
  // The settings are saved either way, so the dialog has done its work.
  host_.EndDialog();
}

void SettingsDialog::OnCommand(int id) {
  switch (id) {
    case kSaveButton: SaveSettingsFromDialog(); break;
    case kExitButton:
      host_.EndDialog();  // nothing saved
      break;
    case kSaveAndRunButton:
      // A settings file that did not make it to the disk must not start the engine.
      if (SaveSettingsFromDialog()) StartEngineAndQuit();
      break;
    case kGamma1Button:
      gamma_ = 1.0f;
      ShowGamma();
      break;
    case kGamma2Button:
      gamma_ = 2.0f;
      ShowGamma();
      break;
    case kGamma3Button:
      gamma_ = 3.0f;
      ShowGamma();
      break;
    case kGammaAddButton:
      if (gamma_ > kGammaAddLimit) {
        host_.ShowMessageBox(kGammaWarningCaption, kGammaWarningText);
      } else {
        gamma_ += 0.25f;
        ShowGamma();
      }
      break;
    default: break;  // check boxes and radios change by themselves
  }
}

void SettingsDialog::OnClose() { host_.EndDialog(); }

}  // namespace configurator
