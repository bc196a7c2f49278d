// scenes.h -- the show's scenes, made in timeline order.
#pragma once

// Makes the eight scenes; each appends itself to the effect list, so the
// order here is list order and drawing order. Call after the EffectSystem
// exists.
void CreateScenes();
