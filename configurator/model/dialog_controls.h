#pragma once
// The dialog's controls as the model sees them: buttons that are checked or not and texts.
// The toolkit layer backs this with real widgets; tests and the model's own defaults use
// MemoryDialogControls.
#include <map>
#include <set>
#include <string>

namespace configurator {

class DialogControls {
public:
  virtual ~DialogControls() = default;
  // Check boxes and radios. Checking a radio clears the rest of its group; clearing the
  // checked radio leaves its group with no member chosen.
  virtual bool IsChecked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // The text of a label or of the edit box, UTF-8.
  virtual std::string GetText(int id) const = 0;
  virtual void SetText(int id, const std::string& text) = 0;
};

// A dialog in memory with the radio groups of the settings dialog: what a freshly created
// dialog holds (nothing checked, the template's captions) until someone changes it.
class MemoryDialogControls : public DialogControls {
public:
  MemoryDialogControls();
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  std::string GetText(int id) const override;
  void SetText(int id, const std::string& text) override;

private:
  std::set<int> checked_;
  std::map<int, std::string> texts_;
};

}  // namespace configurator
