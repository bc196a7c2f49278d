// scenes.cpp -- the show's scenes in timeline order (list order = drawing order).
#include "scenes/scenes.h"

#include "scenes/block_scenes.h"
#include "scenes/credits_scene.h"
#include "scenes/grid_scene.h"
#include "scenes/invitation_text_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/opening_scene.h"
#include "scenes/title_text_scene.h"

void CreateScenes() {
    // Each constructor appends itself to the effect list.
    new OpeningScene();
    new GridScene();
    new CreditsScene();
    new TitleTextScene();
    new LogoScene();
    new InfoScene();
    new ClosingScene();
    new InvitationTextScene();
}
