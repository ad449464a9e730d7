// The settings dialog without a screen: what it shows for a settings file, what its buttons
// write, the gamma buttons, and the start of the engine through a stand-in launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "configurator/model/config_model.h"
#include "configurator/model/dialog_layout.h"
#include "test_files.h"

using namespace configurator;

namespace {

// A message box the dialog asked its host to show, kept as caption and text.
struct Box {
  std::string caption, text;
};

// Keeps boxes instead of showing them, and counts EndDialog calls so a test can tell which buttons
// close the dialog.
class RecordingHost : public DialogHost {
public:
  void ShowMessageBox(const std::string& caption, const std::string& text) override {
    boxes.push_back({caption, text});
  }
  void EndDialog() override { ++ends; }
  std::vector<Box> boxes;
  int ends = 0;
};

// Reads the settings file at the moment the engine would start, which lets a test check that the
// save came first. The result is returned unchanged and by default reports a successful start.
class StandInLauncher : public EngineLauncher {
public:
  LaunchResult StartEngine() override {
    ++starts;
    settingsWhenStarted = ReadText(settingsPath);
    return result;
  }
  std::string settingsPath;
  LaunchResult result{true, "", 4242};
  int starts = 0;
  std::string settingsWhenStarted;
};

// One opened dialog on a settings file in a folder of its own.
class OpenDialog {
public:
  // Members are built before this body runs, so the dialog already holds the path built from
  // folder. The file must be written before LoadSettingsIntoDialog; with no file the dialog shows
  // its defaults.
  explicit OpenDialog(std::optional<std::string> file) {
    MakeFolders(folder / "base/settings");
    path = folder / "base/settings/engine.cfg";
    if (file) WriteText(path, *file);
    launcher.settingsPath = path;
    dialog.LoadSettingsIntoDialog();
  }
  // Collects the checked ids across the whole control template, skipping controls whose id is
  // kNoId.
  std::set<int> Checked() const {
    std::set<int> checked;
    for (const ControlTemplate& control : SettingsDialogControls())
      if (control.id != kNoId && controls.IsChecked(control.id)) checked.insert(control.id);
    return checked;
  }
  std::vector<std::string> SettingsFolder() const { return FolderEntries(folder / "base/settings"); }

  TempFolder folder{false};
  std::string path;
  MemoryDialogControls controls;
  RecordingHost host;
  StandInLauncher launcher;
  // Declared last, so the controls, host and launcher it refers to are built before it.
  SettingsDialog dialog{controls, host, launcher, folder / "base/settings/engine.cfg"};
};

// The two lines every written file begins with, trailing spaces included; the expected files below
// must match byte for byte.
const char* kHeader = "// Fisier creat de Brivane Engine Configurator - Alpha   \n\n";

std::string File(const std::string& lines) { return kHeader + lines; }

}  // namespace

TEST(ConfiguratorDialogModel, ShowsWhatTheSettingsFileHolds) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::set<int> checked;
    const char* gamma;
    const char* sensitivity;
  };
  // The width alone picks the size radio (Y: 5 still gives 1280x1024), and 1152 matches none.
  // fullscreen is checked only on exactly 1, while the other flags are checked when their low byte
  // is not 0: 256 and 512 clear, 257 and -1 set. The shot mode match is case-sensitive, so tga
  // shows JPEG. Gamma is shown with two decimals and an f, and it is not limited on load. The
  // sensitivity keeps its leading digits, or 0 when there are none.
  const Case cases[] = {
      {"no file", std::nullopt, {kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"what the dialog writes",
       File("X: 800\nY: 600\nfullscreen: 1\nshotmode: JPG\nnoshadows: 1\ndebugprint: 0\n"
            "gamma: 2.25\nmenurun: 1\ninvertmouse: 1\nsensivity: 17\n"),
       {kRadio800x600, kFullscreenCheck, kJpegRadio, kNoShadowsCheck, kMenuRunCheck, kInvertMouseCheck},
       "2.25f",
       "17"},
      {"each size", std::string("X: 640\n"), {kRadio640x480, kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"1024", std::string("X: 1024\n"), {kRadio1024x768, kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"1280", std::string("X: 1280\nY: 5\n"), {kRadio1280x1024, kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"a width that matches no size", std::string("X: 1152\nY: 864\n"), {kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"fullscreen other than 1", std::string("fullscreen: 2\n"), {kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"flags count by their low byte",
       std::string("debugprint: 256\nnoshadows: 257\nmenurun: 512\ninvertmouse: -1\n"),
       {kTgaRadio, kNoShadowsCheck, kInvertMouseCheck},
       "1.00f",
       "0"},
      {"tga in lower case", std::string("shotmode: tga\n"), {kJpegRadio, kDebugModeCheck}, "1.00f", "0"},
      {"gamma near the limit", std::string("gamma: 5.9\n"), {kTgaRadio, kDebugModeCheck}, "5.90f", "0"},
      {"gamma above the limit", std::string("gamma: 7.5\n"), {kTgaRadio, kDebugModeCheck}, "7.50f", "0"},
      {"sensitivity typed as text", std::string("sensivity: abc\n"), {kTgaRadio, kDebugModeCheck}, "1.00f", "0"},
      {"sensitivity 12abc", std::string("sensivity: 12abc\n"), {kTgaRadio, kDebugModeCheck}, "1.00f", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDialog open(c.file);
    EXPECT_EQ(open.Checked(), c.checked);
    EXPECT_EQ(open.controls.GetText(kGammaDisplay), c.gamma);
    EXPECT_EQ(open.controls.GetText(kSensitivityEdit), c.sensitivity);
    EXPECT_TRUE(open.host.boxes.empty()) << "a missing file is silent";
  }
}

TEST(ConfiguratorDialogModel, EachButtonWritesExactlyThisFile) {
  using Change = std::function<void(OpenDialog&)>;
  struct Case {
    const char* name;
    std::optional<std::string> file;
    Change change;
    int button;
    std::optional<std::string> written;  // nullopt: the file is left as it was
    int engineStarts;
    int ends;
  };
  // A file in the dialog's own layout, so saving it unchanged gives it back byte for byte.
  const std::string typical = File(
      "X: 800\nY: 600\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
      "gamma: 1.00\nmenurun: 1\ninvertmouse: 0\nsensivity: 5\n");
  const Change nothing = [](OpenDialog&) {};
  // Gamma 2 and then one step gives 2.25. The sensitivity text is saved as typed, even though a
  // load would read it as 0.
  const Change everything = [](OpenDialog& d) {
    d.controls.SetChecked(kRadio1280x1024, true);
    d.controls.SetChecked(kFullscreenCheck, true);
    d.controls.SetChecked(kJpegRadio, true);
    d.controls.SetChecked(kNoShadowsCheck, true);
    d.controls.SetChecked(kDebugModeCheck, false);
    d.controls.SetChecked(kMenuRunCheck, false);
    d.controls.SetChecked(kInvertMouseCheck, true);
    d.dialog.OnCommand(kGamma2Button);
    d.dialog.OnCommand(kGammaAddButton);
    d.controls.SetText(kSensitivityEdit, "abc");
  };
  const std::string everythingWritten = File(
      "X: 1280\nY: 1024\nfullscreen: 1\nshotmode: JPG\nnoshadows: 1\ndebugprint: 0\n"
      "gamma: 2.25\nmenurun: 0\ninvertmouse: 1\nsensivity: abc\n");
  // With no size radio checked, X and Y are both written as 0; fullscreen 2 goes out as 0 while
  // gamma 7.5 is kept. In the 127-byte case, the two bytes after the 126 sevens would pass the
  // limit, so neither they nor the tail are kept. Text after a line break is dropped, so it cannot
  // add a setting line.
  const Case cases[] = {
      {"save with no file", std::nullopt, nothing, kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: 0\n"),
       0, 0},
      {"save rewrites what it read", typical, nothing, kSaveButton, typical, 0, 0},
      {"save every control changed", typical, everything, kSaveButton, everythingWritten, 0, 0},
      {"save and run", typical, everything, kSaveAndRunButton, everythingWritten, 1, 1},
      {"exit writes nothing", typical, everything, kExitButton, typical, 0, 1},
      {"close box writes nothing", typical, everything, -1, typical, 0, 1},
      {"exit with no file creates none", std::nullopt, everything, kExitButton, std::nullopt, 0, 1},
      {"a width of no size saves 0 0", File("X: 1152\nY: 864\nfullscreen: 2\nshotmode: JPG\ngamma: 7.5\n"), nothing,
       kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: JPG\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 7.50\nmenurun: 0\ninvertmouse: 0\nsensivity: 0\n"),
       0, 0},
      {"the sensitivity as typed, one line of at most 127 bytes", std::nullopt,
       [](OpenDialog& d) { d.controls.SetText(kSensitivityEdit, std::string(126, '7') + "\xC8\x99" + "tail"); },
       kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: " +
            std::string(126, '7') + "\n"),
       0, 0},
      {"no line break gets into the file", std::nullopt,
       [](OpenDialog& d) { d.controls.SetText(kSensitivityEdit, "12\nX: 9999"); }, kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: 12\n"),
       0, 0},
      {"an empty sensitivity", std::nullopt, [](OpenDialog& d) { d.controls.SetText(kSensitivityEdit, ""); },
       kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: TGA\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: \n"),
       0, 0},
      {"neither TGA nor JPEG chosen writes JPG", std::nullopt,
       [](OpenDialog& d) { d.controls.SetChecked(kTgaRadio, false); }, kSaveButton,
       File("X: 0\nY: 0\nfullscreen: 0\nshotmode: JPG\nnoshadows: 0\ndebugprint: 1\n"
            "gamma: 1.00\nmenurun: 0\ninvertmouse: 0\nsensivity: 0\n"),
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDialog open(c.file);
    c.change(open);
    // -1 stands for the window's close box, which goes to OnClose instead of a command.
    if (c.button == -1) open.dialog.OnClose();
    else open.dialog.OnCommand(c.button);
    // When the dialog had no file and writes none, the file must still not exist.
    if (c.written) {
      EXPECT_EQ(ReadText(open.path), *c.written);
    } else {
      EXPECT_FALSE(FileExists(open.path));
    }
    EXPECT_EQ(open.launcher.starts, c.engineStarts);
    // settingsWhenStarted was read inside StartEngine, so equality shows the file was complete
    // before the launch.
    if (c.engineStarts) {
      EXPECT_EQ(open.launcher.settingsWhenStarted, *c.written) << "saved before the start";
    }
    EXPECT_EQ(open.host.ends, c.ends);
    EXPECT_TRUE(open.host.boxes.empty());
    // At most engine.cfg may remain: a save that goes through a temporary file must not leave it
    // behind.
    EXPECT_LE(open.SettingsFolder().size(), 1u) << "no temporary file is left";
  }
}

// A second dialog with fresh controls on the first dialog's file must show what the first one
// showed; Gamma 3 plus one step saves 3.25.
TEST(ConfiguratorDialogModel, SavedSettingsComeBackOnTheNextStart) {
  OpenDialog first(std::nullopt);
  first.controls.SetChecked(kRadio1024x768, true);
  first.controls.SetChecked(kFullscreenCheck, true);
  first.controls.SetChecked(kTgaRadio, true);
  first.controls.SetChecked(kDebugModeCheck, false);
  first.controls.SetChecked(kMenuRunCheck, true);
  first.dialog.OnCommand(kGamma3Button);
  first.dialog.OnCommand(kGammaAddButton);
  first.controls.SetText(kSensitivityEdit, "33");
  first.dialog.OnCommand(kSaveButton);
  const std::set<int> shown = first.Checked();

  MemoryDialogControls controls;
  RecordingHost host;
  StandInLauncher launcher;
  SettingsDialog second(controls, host, launcher, first.path);
  second.LoadSettingsIntoDialog();
  std::set<int> checked;
  for (const ControlTemplate& control : SettingsDialogControls())
    if (control.id != kNoId && controls.IsChecked(control.id)) checked.insert(control.id);
  EXPECT_EQ(checked, shown);
  EXPECT_EQ(checked, (std::set<int>{kRadio1024x768, kFullscreenCheck, kTgaRadio, kMenuRunCheck}));
  EXPECT_EQ(controls.GetText(kGammaDisplay), "3.25f");
  EXPECT_EQ(controls.GetText(kSensitivityEdit), "33");
}

TEST(ConfiguratorDialogModel, GammaButtonsStepAndStopAtSix) {
  struct Case {
    const char* name;
    const char* fileGamma;  // nullptr: no file
    std::vector<int> presses;
    std::vector<const char*> shown;  // the label after each press
    int warnings;
  };
  const int add = kGammaAddButton;
  // Each add is 0.25 from the value shown, so 1.1 goes to 1.35 and then 1.60. A step that would
  // pass 6.0 is refused with one warning and leaves the value. So 5.75 reaches 6.00 and then warns
  // twice, and 5.8 would make 6.05 and warns at once. 7.5 stays put until Gamma 1 resets it to
  // 1.00.
  const Case cases[] = {
      {"fixed values", nullptr, {kGamma2Button, kGamma3Button, kGamma1Button}, {"2.00f", "3.00f", "1.00f"}, 0},
      {"5.75 reaches 6.00, then warns", "5.75", {add, add, add}, {"6.00f", "6.00f", "6.00f"}, 2},
      {"5.5 steps twice", "5.5", {add, add, add}, {"5.75f", "6.00f", "6.00f"}, 1},
      {"from the file as it is", "1.1", {add, add}, {"1.35f", "1.60f"}, 0},
      {"5.8 is above the limit", "5.8", {add}, {"5.80f"}, 1},
      {"7.5 only warns", "7.5", {add, kGamma1Button, add}, {"7.50f", "1.00f", "1.25f"}, 1},
      {"from 3.0 to the limit",
       nullptr,
       {kGamma3Button, add, add, add, add, add, add, add, add, add, add, add, add, add},
       {"3.00f", "3.25f", "3.50f", "3.75f", "4.00f", "4.25f", "4.50f", "4.75f", "5.00f", "5.25f", "5.50f", "5.75f",
        "6.00f", "6.00f"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case with no file gamma opens with no file at all, so gamma starts at the default 1.00.
    OpenDialog open(c.fileGamma ? std::optional<std::string>(std::string("gamma: ") + c.fileGamma + "\n")
                                : std::nullopt);
    ASSERT_EQ(c.presses.size(), c.shown.size());
    for (size_t i = 0; i < c.presses.size(); ++i) {
      open.dialog.OnCommand(c.presses[i]);
      EXPECT_EQ(open.controls.GetText(kGammaDisplay), c.shown[i]) << "press " << i;
    }
    // Only refused steps show a box; the cases that press only the fixed buttons expect none.
    EXPECT_EQ(static_cast<int>(open.host.boxes.size()), c.warnings);
    for (const Box& box : open.host.boxes) {
      EXPECT_EQ(box.caption, "Warning!");
      EXPECT_EQ(box.text, "The gamma correction value is\nrestricted to 6.0f!");
    }
    EXPECT_EQ(open.host.ends, 0);
  }
}

TEST(ConfiguratorDialogModel, AFailedSaveSaysSoAndStartsNothing) {
  // A folder in the file's place makes the save fail for both buttons. The result is one Error box
  // naming the path, no engine start and no EndDialog, and the folder listing still holds only
  // that entry.
  for (int button : {kSaveButton, kSaveAndRunButton}) {
    SCOPED_TRACE(button);
    OpenDialog open(std::string("X: 800\n"));
    // The file's place is taken by a folder: the save cannot replace it.
    std::filesystem::remove(open.path);
    MakeFolders(open.path);
    open.dialog.OnCommand(button);
    ASSERT_EQ(open.host.boxes.size(), 1u);
    EXPECT_EQ(open.host.boxes[0].caption, "Error");
    EXPECT_NE(open.host.boxes[0].text.find("base/settings/engine.cfg"), std::string::npos);
    EXPECT_EQ(open.launcher.starts, 0);
    EXPECT_EQ(open.host.ends, 0) << "the dialog stays open to try again";
    EXPECT_EQ(open.SettingsFolder(), std::vector<std::string>{"engine.cfg"});
  }
  // The settings folder is missing altogether.
  OpenDialog open(std::nullopt);
  std::filesystem::remove_all(open.folder / "base/settings");
  // SaveSettingsFromDialog returns false and reports through the same Error box when the settings
  // folder itself is gone.
  EXPECT_FALSE(open.dialog.SaveSettingsFromDialog());
  ASSERT_EQ(open.host.boxes.size(), 1u);
  EXPECT_EQ(open.host.boxes[0].caption, "Error");
}

TEST(ConfiguratorDialogModel, AnEngineThatDoesNotStartIsReported) {
  OpenDialog open(std::nullopt);
  // The launcher's message is copied into the Error box text.
  open.launcher.result = {false, "Brivan: No such file or directory", 0};
  open.dialog.OnCommand(kSaveAndRunButton);
  EXPECT_EQ(open.launcher.starts, 1);
  ASSERT_EQ(open.host.boxes.size(), 1u);
  EXPECT_EQ(open.host.boxes[0].caption, "Error");
  EXPECT_NE(open.host.boxes[0].text.find("Brivan: No such file or directory"), std::string::npos);
  EXPECT_EQ(open.host.ends, 1) << "the settings are saved, so the dialog still ends";
  EXPECT_TRUE(FileExists(open.path));
}

// The sizes form one radio group, and TGA and JPEG form another; a checkbox belongs to none.
// Checking a radio clears only the others of its own group, so TGA stays checked.
TEST(ConfiguratorDialogModel, RadioGroupsSplitAtTheScreenshotLabel) {
  EXPECT_EQ(RadioGroupOf(kRadio800x600),
            (std::vector<int>{kRadio640x480, kRadio800x600, kRadio1024x768, kRadio1280x1024}));
  EXPECT_EQ(RadioGroupOf(kJpegRadio), (std::vector<int>{kTgaRadio, kJpegRadio}));
  EXPECT_TRUE(RadioGroupOf(kFullscreenCheck).empty());

  MemoryDialogControls controls;
  controls.SetChecked(kRadio640x480, true);
  controls.SetChecked(kTgaRadio, true);
  controls.SetChecked(kRadio1280x1024, true);  // clears 640x480 only
  EXPECT_FALSE(controls.IsChecked(kRadio640x480));
  EXPECT_TRUE(controls.IsChecked(kRadio1280x1024));
  EXPECT_TRUE(controls.IsChecked(kTgaRadio));
}

TEST(ConfiguratorDialogModel, DialogUnitsScaleByTheFont) {
  // Letters 312 pixels wide and a 13-pixel line: 6 x 13 base units.
  const DialogBaseUnits units = BaseUnitsFromFont(312, 13);
  EXPECT_EQ(units.x, 6);
  EXPECT_EQ(units.y, 13);
  // Horizontal dialog units scale by x over 4 and vertical ones by y over 8, rounded to the
  // nearest pixel. For the save button, 198 * 6 / 4 = 297 for x and 82 * 6 / 4 = 123 for its
  // width.
  const PixelRect dialog = DialogUnitsToPixels({0, 0, 289, 164}, units);
  EXPECT_EQ(dialog.width, 434);   // 289 * 6 / 4 = 433.5
  EXPECT_EQ(dialog.height, 267);  // 164 * 13 / 8 = 266.5
  const PixelRect save = DialogUnitsToPixels({198, 14, 82, 13}, units);
  EXPECT_EQ(save.x, 297);
  EXPECT_EQ(save.y, 23);  // 22.75
  EXPECT_EQ(save.width, 123);
  EXPECT_EQ(save.height, 21);  // 21.125
  // Every control lies inside the dialog.
  for (const ControlTemplate& control : SettingsDialogControls()) {
    // A control's right and bottom edges may touch the dialog's border but not pass it.
    EXPECT_LE(control.rect.x + control.rect.width, kSettingsDialogTemplate.width) << control.caption;
    EXPECT_LE(control.rect.y + control.rect.height, kSettingsDialogTemplate.height) << control.caption;
  }
  // The count pins the template at 27 entries, so adding or removing a control must update it.
  EXPECT_EQ(SettingsDialogControls().size(), 27u);
}
