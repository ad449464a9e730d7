// configurator: the settings dialog for "base/settings/engine.cfg", run from the game's
// folder; "Salveaza Si Ruleaza" starts the engine installed beside this program.
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>

#include "configurator/gtk_dialog.h"
#include "configurator/model/config_model.h"
#include "configurator/model/engine_launcher.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "configurator: cannot open the display\n");
    return 1;
  }
  // GTK takes the user's locale; numbers in the settings file keep their decimal point.
  std::setlocale(LC_NUMERIC, "C");

  configurator::ProcessLauncher launcher(configurator::EnginePathBesideExecutable());
  configurator::GtkSettingsWindow window;
  configurator::SettingsDialog dialog(window, window, launcher);
  window.Attach(&dialog);
  dialog.LoadSettingsIntoDialog();
  window.Run();
  return 0;
}
