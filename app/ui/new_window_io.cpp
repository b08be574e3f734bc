/*
 * Starts the program file as a separate, detached process and reports a failure through the
 * returned task instead of throwing.
 */
#include "app/ui/new_window_io.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

namespace app {

Task<void> ProcessWindowLauncher::openNewWindow() {
  const QFileInfo program(program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_);
  const QString path = program.canonicalFilePath();
  // The canonical path is empty when the file does not exist, so a missing program fails here too.
  if (path.isEmpty() || !program.isExecutable())
    return failed<void>(std::make_exception_ptr(
        std::runtime_error("the program " + program.filePath().toStdString() + " cannot be started")));
  if (!QProcess::startDetached(path, {}, program.absolutePath()))
    return failed<void>(
        std::make_exception_ptr(std::runtime_error("the program " + path.toStdString() + " could not be started")));
  return ready();
}

}  // namespace app
