#pragma once

// The application over the session controller's fakes, with the desktop and the
// update dialogs faked, for the tests of the application shell.

#include "App/PermissionCenter.h"
#include "App/SessionFakes.h"
#include "App/UpdateController.h"
#include "Support/FakePermissionProbe.h"
#include "Support/FakeSpeechEngine.h"
#include "Support/UpdateFakes.h"
#include "UI/VornalisApp.h"

namespace fakes {

// The application as the process builds it, over fakes.
struct AppRig {
    Rig rig;
    FakeDesktopLinks desktop;
    FakeUpdateUserInterface updateUi;
    // The permission centre the onboarding shows: a sound server with a microphone and a monitor.
    FakePermissionProbe probe{rig.clock};
    FakeSpeechEngine speech;
    std::unique_ptr<PermissionCenter> permissionCentre;
    std::unique_ptr<UpdateController> updates;
    std::unique_ptr<VornalisApp> app;

    // `adjust` changes the services before the application is built (the real
    // subtitle strip).
    explicit AppRig(bool withUpdater = false, const std::function<void(SessionServices &)> &adjust = {})
    {
        UpdateController::Configuration configuration;
        if (withUpdater) {
            // Nothing answers there: the launch check fails quietly in the
            // background.
            configuration.feedUrl = QStringLiteral("https://127.0.0.1:9/appcast.json");
            configuration.publicKey = QByteArray(32, '\x01').toBase64();
        }
        std::shared_ptr<TranslationEngine> engine = rig.engine;
        permissionCentre = std::make_unique<PermissionCenter>(
            PermissionCenter::Services{&probe, &speech, [engine] { return engine; }, &rig.clock, &desktop});
        rig.permissionCentre = permissionCentre.get();
        updates = std::make_unique<UpdateController>(configuration, updateUi, desktop);
        SessionServices services = rig.services();
        if (adjust)
            adjust(services);
        app = std::make_unique<VornalisApp>(std::move(services), *updates, desktop);
    }

    SessionController &controller() { return app->controller(); }

    void listen(AudioSource source)
    {
        controller().setSource(source);
        auto task = controller().start();
        Rig::pump();
    }

    // The main window past the onboarding, listening to `source`.
    void openListening(AudioSource source)
    {
        rig.settings.setOnboardingVersion(2);
        app->openMainWindow();
        listen(source);
    }

    void feed(AudioChannel channel, float db)
    {
        controller().channelHandler(channel)(buffer(db));
        Rig::pump();
    }

    void finalLine(const QString &text)
    {
        rig.transcribers.at(0)->onFinal(text, 0.0, 1.0);
        Rig::pump();
    }
};

} // namespace fakes
