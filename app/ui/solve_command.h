#pragma once
// The solve command behind the solve button and Ctrl+Enter, and the dialog that
// asks for the remote server's API key when the stored one was refused.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/base/async.h"
#include "app/ui/messages.h"

namespace app {

// Solves the current problem through the state, then tells how it ended:
// nothing after a solution, a note after a cancellation, the error dialog with
// the state's message otherwise; a refused key asks for a new one, stores it
// and solves again. Shows nothing once `context` is gone.
Task<void> solve(QPointer<QWidget> context, AppState& state, MessageTimings timings = {});

// The API key dialog; the entered key without surrounding white space, or none
// when the dialog was closed without confirming or the key is blank.
Task<std::optional<std::string>> askApiKey(QPointer<QWidget> context, AppState& state,
                                           std::optional<std::string> message, std::string action = "ui.apiKey.use");

// The key dialog on top of the window of `context`, if any.
QWidget* apiKeyCard(QWidget* context);

}  // namespace app
