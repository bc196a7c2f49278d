// texts.cpp -- the invitation, the greetings and the two closing title lines.
// Every name, place and address here is invented. Lines are kept short
// enough to stay on screen: 28 characters show, so the two longest greetings
// lines end in a comma.
#include "data/texts.h"

const char invitationText[] =
    "the korvan 10 party\n"
    "- bits never sleep -\n"
    "\n"
    "24-26 july\n"
    "at the old depot\n"
    "in vallmora, brenholt\n"
    "come!\n"
    "\n"
    "compos: pc demo, 64k,\n"
    "gfx, 4k, music.\n"
    "\n"
    "games\n"
    "\n"
    "arcade cabinets, a racing\n"
    "cup and the pixel quiz too\n"
    "10g lan, wifi\n"
    "\n"
    "bring a pal!\n"
    "\n"
    "\n"
    "more info:\n"
    "korvan.example";

const char greetingsText[] =
    "mivvo, brakkel, ozelin, tarn,\n"
    "quillon, vessa, jorrik, pebb,\n"
    "skarv, lindow, hulka, nimbe\n"
    "\n"
    "fjordlight, nullquant, ix,\n"
    "cobaltdream, lowpoly lab,\n"
    "paper moth, sundog, oxbow,\n"
    "vektorhaus, blinkwerk, lux,\n"
    "glasswire, saltbyte, kelpie,\n"
    "orbweave, nightpike, sol,\n"
    "dustmice\n"
    "\n"
    "demos.test\n"
    "zx.test\n"
    "oldies.test";

const char partyNameLine[] = "korvan 10";

const char mottoLine[] = "- bits never sleep -";
