/*
 * Keeps the dialog's state in memory: checked_ holds the checked ids and texts_ holds each
 * control's text, seeded from the template captions. Checking an id first clears its radio group.
 */
#include "configurator/model/dialog_controls.h"

#include "configurator/model/dialog_layout.h"

namespace configurator {

MemoryDialogControls::MemoryDialogControls() {
  for (const ControlTemplate& control : SettingsDialogControls())
    if (control.id != kNoId) texts_[control.id] = control.caption;
}

bool MemoryDialogControls::IsChecked(int id) const { return checked_.count(id) != 0; }

void MemoryDialogControls::SetChecked(int id, bool checked) {
  if (!checked) {
    checked_.erase(id);
    return;
  }
  // For an id that is not a radio, RadioGroupOf is empty and only the id itself changes.
  for (int member : RadioGroupOf(id)) checked_.erase(member);
  checked_.insert(id);
}

std::string MemoryDialogControls::GetText(int id) const {
  auto found = texts_.find(id);
  return found == texts_.end() ? std::string() : found->second;
}

void MemoryDialogControls::SetText(int id, const std::string& text) { texts_[id] = text; }

}  // namespace configurator
