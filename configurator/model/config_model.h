#pragma once
// The settings dialog's behaviour without a toolkit: what it shows when it opens, what its
// buttons do, what it writes. The toolkit layer forwards the dialog's events here.
#include <string>

#include "configurator/model/dialog_controls.h"
#include "configurator/model/engine_launcher.h"
#include "configurator/model/settings_file.h"

namespace configurator {

// What the dialog needs from its window besides its controls.
class DialogHost {
public:
  virtual ~DialogHost() = default;
  // A modal box with one OK button; returns when it is closed.
  virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
  // Closes the dialog and ends the program.
  virtual void EndDialog() = 0;
};

inline constexpr const char* kGammaWarningCaption = "Warning!";
inline constexpr const char* kGammaWarningText = "The gamma correction value is\nrestricted to 6.0f!";
inline constexpr const char* kErrorCaption = "Error";
// The gamma buttons stop here: "Add 0.25f" refuses once the gamma is above this.
inline constexpr float kGammaAddLimit = 5.75f;

// The gamma as the dialog shows it: two decimals and an "f", e.g. "1.25f".
std::string FormatGammaDisplay(float gamma);

class SettingsDialog {
public:
  SettingsDialog(DialogControls& controls, DialogHost& host, EngineLauncher& launcher,
                 std::string settingsPath = kSettingsPath);

  // When the dialog opens: fill the controls from the settings file (a missing file is
  // silent and leaves the defaults).
  void LoadSettingsIntoDialog();
  // Writes the file from the controls. On failure an "Error" box says why and the old file
  // stays as it was.
  bool SaveSettingsFromDialog();

  // A button was pressed.
  void OnCommand(int id);
  // The window's close box.
  void OnClose();

  float Gamma() const { return gamma_; }
  void ShowGamma();

private:
  void StartEngineAndQuit();

  DialogControls& controls_;
  DialogHost& host_;
  EngineLauncher& launcher_;
  std::string settingsPath_;
  // Lives outside the controls: the label only shows it.
  float gamma_ = 1.0f;
};

}  // namespace configurator
