#pragma once

#include "EditorFixture.h"
#include "Glyphwell/PickerFixture.h"
#include "editors/ApplicationChooser.h"
#include "editors/EditorServices.h"
#include "fixtures/FakeAppShell.h"
#include "model/SelectApp.h"
#include "platform/linux/LinuxAppleScriptHost.h"

#include <QWidget>

namespace corvane::testing {

/// Installed applications named by a fixed table.
class TableApplications final : public ApplicationDirectory {
public:
    std::optional<Application> applicationAt(const QString&) const override { return std::nullopt; }
    std::optional<QString> nameOf(const QString& id) const override {
        if (id == QStringLiteral("org.example.Editor"))
            return QStringLiteral("Editor");
        return std::nullopt;
    }
    QString applicationsFolder() const override { return QString(); }
};

/// Everything the editors need, over the real file-backed synced store, the
/// real symbol images and structural script checker, with a settings window
/// for the save panels.
class EditorServicesFixture : public EditorFixture {
public:
    EditorServicesFixture() {
        shell->window = &settingsWindow;
        scopedShell.emplace(shell);
        settingsWindow.resize(640, 480);
    }

    EditorServices& services() {
        if (!services_)
            services_.emplace(EditorServices{searches(), scripts(), chooser, compiler,
                                             *env.pasteboard, picker.images, picker.services});
        return *services_;
    }
    /// A restart drops the stores the services were made with.
    void restartAll() {
        services_.reset();
        restart();
    }

    QWidget settingsWindow;
    std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
    std::optional<ScopedAppShell> scopedShell;
    glyphwell::testing::PickerFixture picker;
    SelectApp chosen;
    TableApplications applications;
    ApplicationChooser chooser{chosen, applications};
    platform::linux_impl::LinuxAppleScriptHost compiler;

private:
    std::optional<EditorServices> services_;
};

} // namespace corvane::testing
