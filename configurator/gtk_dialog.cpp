/*
 * Builds the settings window on GTK 3 from the dialog template and lets the model drive it. The
 * constructor styles and creates a modal, fixed-size toplevel holding a GtkFixed, then
 * BuildControls places one widget per template row at its pixel rectangle and records the
 * addressable ones in widgets_ by id. The model reads and writes those widgets through IsChecked,
 * SetChecked, GetText and SetText, while clicks and the close box are forwarded to the attached
 * SettingsDialog. Run enters the GTK main loop and EndDialog hides the window and leaves that
 * loop; ended_ and running_ cover an end that comes before the loop has started.
 */
#include "configurator/gtk_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "configurator/model/dialog_layout.h"

namespace configurator {
namespace {

// Compact widgets inside the settings window, so that each control fits the rectangle its
// dialog units give it; message boxes keep the theme's spacing.
const char* kStyle =
    "* { font-family: Tahoma, \"DejaVu Sans\", sans-serif; font-size: 9pt; }\n"
    ".settings-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
    ".settings-dialog entry { padding: 0 3px; min-height: 0; }\n"
    ".settings-dialog checkbutton, .settings-dialog radiobutton { padding: 0; min-height: 0; }\n"
    ".settings-dialog check, .settings-dialog radio { min-width: 12px; min-height: 12px; margin: 0 5px 0 0; }\n"
    ".settings-dialog frame > label { margin: 0 2px; }\n";

// Installs kStyle for the whole default screen at application priority, so it overrides the theme;
// the screen holds its own reference, so unreferencing the provider here keeps the style in force.
void ApplyStyle() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Base units of the font the window draws with: the average width of the letters and the
// height of a line.
DialogBaseUnits MeasureBaseUnits(GtkWidget* window) {
  // The layout takes the window's font, so the style applied earlier in the constructor affects
  // what is measured; the 52 letters give BaseUnitsFromFont the alphabet width it averages.
  PangoLayout* layout = gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  DialogBaseUnits units = BaseUnitsFromFont(width, height);
  // For example, a measured width of 0 gives x = (0/26+1)/2 = 0, and the fixed units are used
  // instead.
  if (units.x <= 0 || units.y <= 0) units = {7, 15};  // no usable font metrics
  return units;
}

// Only the exact value "1" counts; "true" or "01" still shows real message boxes.
bool Headless() {
  const char* value = std::getenv("BRIVAN_HEADLESS");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

GtkSettingsWindow::GtkSettingsWindow() {
  ApplyStyle();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), kSettingsDialogTemplate.caption);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "settings-dialog");
  // The handler gets this window as its data, so the window must outlive every signal it connects.
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  BuildControls();
}

GtkSettingsWindow::~GtkSettingsWindow() {
  if (window_) gtk_widget_destroy(window_);
}

void GtkSettingsWindow::BuildControls() {
  // With units {7, 15}, the 289x164 template becomes (289*7+2)/4 = 506 by (164*15+4)/8 = 308
  // pixels.
  const DialogBaseUnits units = MeasureBaseUnits(window_);
  const PixelRect client =
      DialogUnitsToPixels({0, 0, kSettingsDialogTemplate.width, kSettingsDialogTemplate.height}, units);
  gtk_widget_set_size_request(fixed_, client.width, client.height);

  std::vector<GtkWidget*> tabOrder;
  GtkWidget* groupLeader = nullptr;  // the hidden member of the current radio group
  for (const ControlTemplate& control : SettingsDialogControls()) {
    // A group start on any row, even a label, ends the current radio group, so the next radio gets
    // a new hidden leader.
    if (control.startsGroup) groupLeader = nullptr;
    GtkWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::GroupBox: widget = gtk_frame_new(control.caption); break;
      case ControlKind::PushButton:
        widget = gtk_button_new_with_label(control.caption);
        // OnButtonClicked reads this id back to tell the model which button was pressed.
        g_object_set_data(G_OBJECT(widget), "control-id", GINT_TO_POINTER(control.id));
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), this);
        break;
      case ControlKind::RadioButton:
        if (!groupLeader) {
          groupLeader = gtk_radio_button_new(nullptr);
          // The leader is excluded from gtk_widget_show_all and starts active, so the group opens
          // with no visible radio chosen.
          gtk_widget_set_no_show_all(groupLeader, TRUE);
          gtk_fixed_put(GTK_FIXED(fixed_), groupLeader, 0, 0);
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(groupLeader), TRUE);
        }
        widget = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(groupLeader), control.caption);
        // SetChecked uses this map to find the member that clears the radio's group.
        noChoiceRadio_[control.id] = groupLeader;
        break;
      case ControlKind::CheckBox: widget = gtk_check_button_new_with_label(control.caption); break;
      case ControlKind::Static: {
        widget = gtk_label_new(control.caption);
        GtkLabel* label = GTK_LABEL(widget);
        gtk_label_set_xalign(label, 0.0f);
        gtk_label_set_yalign(label, 0.0f);
        // Text of several words wraps within its rectangle, as a static control does;
        // a single word (for instance "Screenshot-uri:") is never split.
        if (std::strchr(control.caption, ' ')) {
          gtk_label_set_line_wrap(label, TRUE);
          // With wrapping on, a width of one character keeps the label's own width request small,
          // so the size request set below decides the wrapped width.
          gtk_label_set_max_width_chars(label, 1);
        }
        break;
      }
      case ControlKind::Edit:
        widget = gtk_entry_new();
        // A width of one character keeps the entry's default width request from exceeding its
        // small rectangle.
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
        // One line, as typed: pasted line breaks end the text there.
        g_object_set(widget, "truncate-multiline", TRUE, nullptr);
        break;
    }
    // Example with units {7, 15}: the Save button {198, 14, 82, 13} lands at 347, 26 with size
    // 144x24.
    const PixelRect rect = DialogUnitsToPixels(control.rect, units);
    gtk_widget_set_size_request(widget, rect.width, rect.height);
    gtk_fixed_put(GTK_FIXED(fixed_), widget, rect.x, rect.y);
    // Rows with kNoId are not stored and cannot be addressed; the rest are named "control-<id>",
    // for example "control-1012".
    if (control.id != kNoId) {
      widgets_[control.id] = widget;
      gtk_widget_set_name(widget, ("control-" + std::to_string(control.id)).c_str());
    }
    // Tab walks the controls in creation order. The radios are in it too, so that the
    // sizes and formats can be picked without a mouse (arrows move within a group).
    if (control.tabStop || control.kind == ControlKind::RadioButton) {
      tabOrder.push_back(widget);
      // Radios are walked but never picked as the first focus, so focus starts on the first true
      // tab stop, the Save button.
      if (!firstTabStop_ && control.tabStop) firstTabStop_ = widget;
    } else {
      gtk_widget_set_can_focus(widget, FALSE);
    }
  }
  GList* chain = nullptr;
  // Prepending in reverse yields the list in creation order.
  for (auto it = tabOrder.rbegin(); it != tabOrder.rend(); ++it) chain = g_list_prepend(chain, *it);
  // gtk_container_set_focus_chain is deprecated in GTK 3; the macros only silence that warning.
  // GTK keeps its own copy of the chain, so the list is freed right after.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

void GtkSettingsWindow::Run() {
  gtk_widget_show_all(window_);
  // Focus is grabbed after showing, once the widgets are mapped.
  if (firstTabStop_) gtk_widget_grab_focus(firstTabStop_);
  // If EndDialog already ran, no gtk_main_quit would ever end the loop, so it is not entered.
  if (ended_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

// Null for unknown ids and for kNoId; every accessor below checks for it.
GtkWidget* GtkSettingsWindow::Widget(int id) const {
  auto found = widgets_.find(id);
  return found == widgets_.end() ? nullptr : found->second;
}

bool GtkSettingsWindow::IsChecked(int id) const {
  GtkWidget* widget = Widget(id);
  // Labels, entries and push buttons are never checked.
  return widget && GTK_IS_TOGGLE_BUTTON(widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

void GtkSettingsWindow::SetChecked(int id, bool checked) {
  GtkWidget* widget = Widget(id);
  if (!widget || !GTK_IS_TOGGLE_BUTTON(widget)) return;
  if (!checked && GTK_IS_RADIO_BUTTON(widget)) {
    // A radio cannot be switched off directly: choosing the hidden member clears the group.
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)))
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(noChoiceRadio_.at(id)), TRUE);
    return;
  }
  // Activating a radio deactivates the other members of its group, the hidden one included.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), checked);
}

std::string GtkSettingsWindow::GetText(int id) const {
  GtkWidget* widget = Widget(id);
  if (!widget) return std::string();
  if (GTK_IS_ENTRY(widget)) return gtk_entry_get_text(GTK_ENTRY(widget));
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  // Check boxes and radios are GtkButton subclasses, so this returns their captions too.
  if (GTK_IS_BUTTON(widget)) return gtk_button_get_label(GTK_BUTTON(widget));
  return std::string();
}

void GtkSettingsWindow::SetText(int id, const std::string& text) {
  GtkWidget* widget = Widget(id);
  if (!widget) return;
  if (GTK_IS_ENTRY(widget)) gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
  else if (GTK_IS_LABEL(widget)) gtk_label_set_text(GTK_LABEL(widget), text.c_str());
  else if (GTK_IS_BUTTON(widget)) gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
}

void GtkSettingsWindow::ShowMessageBox(const std::string& caption, const std::string& text) {
  if (Headless()) {
    // Nobody is there to press OK: one line on standard error, answered at once.
    std::string line = text;
    for (char& c : line)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), line.c_str());
    std::fflush(stderr);
    return;
  }
  // Only the "Error" caption gets the error icon; any other caption, the gamma warning for
  // example, gets a plain box.
  const GtkMessageType type = caption == kErrorCaption ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER;
  GtkWidget* box =
      gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  // gtk_dialog_run blocks in a nested loop until OK or close, which is what the model expects of
  // ShowMessageBox.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void GtkSettingsWindow::EndDialog() {
  // Repeated calls do nothing, and the window is hidden rather than destroyed, so later calls from
  // the model still find their widgets; the destructor destroys it.
  if (ended_) return;
  ended_ = true;
  gtk_widget_hide(window_);
  if (running_) gtk_main_quit();
}

void GtkSettingsWindow::OnButtonClicked(GtkButton* button, gpointer self) {
  auto* window = static_cast<GtkSettingsWindow*>(self);
  int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "control-id"));
  // Clicks that arrive after the dialog has ended are dropped.
  if (window->dialog_ && !window->ended_) window->dialog_->OnCommand(id);
}

gboolean GtkSettingsWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkSettingsWindow*>(self);
  if (window->dialog_) window->dialog_->OnClose();
  else window->EndDialog();
  // Returning TRUE stops GTK from destroying the window, so the model alone decides whether
  // closing ends the dialog.
  return TRUE;  // the window goes when the program ends
}

}  // namespace configurator
