#pragma once

#include <QWidget>
#include <memory>

namespace corvane {

class AppDelegate;

/// The windows the shell opens until the full settings and tutorial windows
/// exist: a settings window that carries the main-menu actions (a Linux
/// desktop has no per-application menu bar), and a quick-start window with
/// the activation hot key's recorder.
std::unique_ptr<QWidget> makeSettingsWindow(AppDelegate& delegate);
std::unique_ptr<QWidget> makeQuickStartWindow(AppDelegate& delegate);

} // namespace corvane
