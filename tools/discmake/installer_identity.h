// The studio's own identity on the installer its discs carry (the shipped
// installer names no game): version information (FileDescription,
// ProductName, CompanyName, LegalCopyright, FileVersion, ProductVersion,
// from the description with defaults from caption and maker), the icon the
// description names, and a manifest identity of the studio's title. The
// resources are compiled by the toolchain's windres and put into the program
// by Windows' own resource update (set_resources.exe, run under Wine); the
// same input gives the same bytes.
#pragma once
#include <string>

#include "disc_description.h"
#include "disc_plan.h"

// Gives plan->installer the studio's identity, and lays the discs out again
// when that changed the room it takes. false with *error on bad input
// (a malformed version, a text outside code page 932, an icon that cannot
// be read) or when a tool fails; nothing is written then.
bool GiveInstallerIdentity(const DiscDescription& description, const std::string& game, bool iso, DiscPlan* plan,
                           std::string* error);
