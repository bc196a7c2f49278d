// texts.h -- the texts the intro types and titles, in the font's characters
// (lower case, digits, its signs, spaces and line breaks).
#pragma once

extern const char invitationText[];
extern const char greetingsText[];
extern const char partyNameLine[];
extern const char mottoLine[];
