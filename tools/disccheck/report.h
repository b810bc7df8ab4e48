// The check's report as text (for people) and as JSON (for build pipelines),
// both made whole in memory and in UTF-8.
#pragma once
#include <string>

#include "disc_check.h"

std::string ReportText(const CheckReport& report, bool withPlan);
std::string ReportJson(const CheckReport& report, bool withPlan);
