#pragma once
// The settings dialog on GTK 3: a fixed-size window whose controls sit where the dialog
// template puts them, scaled from dialog units by the measured dialog font. The window is
// only the view: every decision is the model's (SettingsDialog).
#include <gtk/gtk.h>

#include <map>
#include <string>

#include "configurator/model/config_model.h"

namespace configurator {

class GtkSettingsWindow : public DialogControls, public DialogHost {
public:
  GtkSettingsWindow();
  ~GtkSettingsWindow() override;
  GtkSettingsWindow(const GtkSettingsWindow&) = delete;
  GtkSettingsWindow& operator=(const GtkSettingsWindow&) = delete;

  // The model that receives the buttons and the close box.
  void Attach(SettingsDialog* dialog) { dialog_ = dialog; }
  // Shows the window and runs until the dialog ends.
  void Run();

  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  std::string GetText(int id) const override;
  void SetText(int id, const std::string& text) override;

  void ShowMessageBox(const std::string& caption, const std::string& text) override;
  void EndDialog() override;

private:
  void BuildControls();
  GtkWidget* Widget(int id) const;
  static void OnButtonClicked(GtkButton* button, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);

  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget* firstTabStop_ = nullptr;
  std::map<int, GtkWidget*> widgets_;
  // Each radio group has one more member that is never shown: it is the active one while
  // no visible member is chosen, since a GTK radio group always has one active member.
  std::map<int, GtkWidget*> noChoiceRadio_;
  SettingsDialog* dialog_ = nullptr;
  bool running_ = false;
  bool ended_ = false;
};

}  // namespace configurator
