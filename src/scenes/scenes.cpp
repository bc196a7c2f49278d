// scenes.cpp -- the show's scenes in timeline order (list order = drawing order).
#include "effects/effect.h"

void CreateScenes() {}
