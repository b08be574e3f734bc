// CarvantaStudio: the desktop program. It opens one window, hosts the app in
// it with the command line's arguments and ends with 0 when the window closes.
// The library, its assets and the backend lie in the program's own folder.
#include "app/main.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>

#include "runner/commandLine.h"
#include "runner/displayCheck.h"
#include "runner/hostWindow.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = runner::commandLineArguments(argc, argv);
  if (auto problem = runner::displayProblem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  // The arguments belong to the app: Qt sees none of them (its options are
  // taken from the environment only).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("CarvantaStudio"));
  QApplication::setApplicationVersion(QStringLiteral("1.0.9"));

  app::ChannelHost host;  // outlives the window and the app's root in it
  runner::HostWindow window(QStringLiteral("Carvanta Studio"), QPoint(10, 10), QSize(1440, 900));
  host.handle("carvanta/window", "title", [&window](const app::Json& title) {
    if (title.isString()) window.setWindowTitle(QString::fromStdString(title.asString()));
    return app::Json();
  });
  QPointer<app::CarvantaApp> root = app::main(arguments, host).release();
  window.setContent(root);
  window.showFirst();
  int code = application.exec();

  // The window is closed: the backend is shut down before the program ends.
  if (root) {
    app::Task<void> quit = root->state().quit();
    if (!quit.isDone()) {
      quit.then([] { QCoreApplication::exit(0); });
      application.exec();
    }
  }
  return code;
}
