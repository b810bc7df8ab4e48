/*
 * Renders a finished CheckReport as one string, either text or JSON, and changes nothing in the
 * report. ReportText and ReportJson both go through the diagnostics, then how the run ends, then
 * the options, and add an option's plan when the caller asks for it and the option does not end
 * early. Plan strings pass through Utf8 on their way out, because they are held in code page 932;
 * diagnostic and option strings get no such conversion.
 */
#include "report.h"

#include <stdio.h>

#include "host_files.h"
#include "text_encoding.h"

namespace {

const char* SeverityName(Severity s) { return s == kError ? "error" : s == kWarning ? "warning" : "info"; }

std::string Place(const Diagnostic& d) {
  if (d.file.empty()) return "";
  if (d.line == 0) return d.file + ": ";
  return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": ";
}

void PlanText(const Plan& plan, long long bytes, std::string* out) {
  for (const std::string& f : plan.folders) *out += "  folder " + Utf8(f) + "\n";
  for (const PlanFile& f : plan.files) *out += "  file " + Utf8(f.path) + " " + std::to_string(f.bytes) + "\n";
  for (const std::string& p : plan.prompts) *out += "  prompt " + Utf8(p) + "\n";
  for (const PlanShortcut& s : plan.shortcuts) *out += "  shortcut " + Utf8(s.path) + " -> " + Utf8(s.target) + "\n";
  for (const std::string& l : plan.log) *out += "  log " + Utf8(l) + "\n";
  // The record's name goes out unconverted, unlike its value, so it has to be ASCII or UTF-8
  // already.
  for (const auto& r : plan.record) *out += "  record " + r.first + " " + Utf8(r.second) + "\n";
  *out += "  total " + std::to_string(plan.files.size()) + " files, " + std::to_string(bytes) + " bytes\n";
}

std::string Json(const std::string& utf8) {
  std::string s = "\"";
  // A host's name need not be UTF-8; JSON must be.
  for (unsigned char c : ShownUtf8(utf8)) {
    // c is unsigned so that bytes from 0x80 up fail the test for control characters and pass
    // through whole; as negative chars they would each be escaped and break the UTF-8 sequence.
    if (c == '"' || c == '\\') {
      s += '\\';
      s += (char)c;
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      s += escape;
    } else {
      s += (char)c;
    }
  }
  return s + "\"";
}

std::string JsonOrNull(const std::string& utf8) { return utf8.empty() ? "null" : Json(utf8); }

// each must return finished JSON as a std::string. The comma goes before an item, except the
// first, so an empty vector gives "[]".
template <class T, class F>
std::string JsonArray(const std::vector<T>& items, F each) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + each(items[i]);
  return s + "]";
}

std::string PlanJson(const Plan& plan, long long bytes) {
  // Convert first, escape second: the second byte of a code page 932 character can be 0x5C, as in
  // 95 5C, and escaping the raw bytes would put a backslash inside the character.
  auto text = [](const std::string& t) { return Json(Utf8(t)); };
  std::string s = "{\"folders\":" + JsonArray(plan.folders, text);
  s += ",\"files\":" + JsonArray(plan.files, [](const PlanFile& f) {
    return "{\"path\":" + Json(Utf8(f.path)) + ",\"bytes\":" + std::to_string(f.bytes) +
           ",\"source\":" + Json(Utf8(f.source)) + ",\"disc\":" + std::to_string(f.disc) + "}";
  });
  s += ",\"prompts\":" + JsonArray(plan.prompts, text);
  s += ",\"shortcuts\":" + JsonArray(plan.shortcuts, [](const PlanShortcut& c) {
    return "{\"path\":" + Json(Utf8(c.path)) + ",\"target\":" + Json(Utf8(c.target)) +
           ",\"folder\":" + Json(Utf8(c.folder)) + "}";
  });
  s += ",\"log\":" + JsonArray(plan.log, text);
  s += ",\"record\":" + JsonArray(plan.record, [](const std::pair<std::string, std::string>& r) {
    return "{\"name\":" + Json(r.first) + ",\"value\":" + Json(Utf8(r.second)) + "}";
  });
  return s + ",\"totalBytes\":" + std::to_string(bytes) + "}";
}

}  // namespace

std::string ReportText(const CheckReport& report, bool withPlan) {
  std::string out;
  for (const Diagnostic& d : report.diagnostics) {
    std::string place = Place(d);
    // Without a message the explanation takes the first line; with one it follows, indented, on a
    // line of its own.
    out += place + SeverityName(d.severity) + ": " + (d.message.empty() ? d.explanation : d.message) + "\n";
    if (!d.message.empty()) out += "    " + d.explanation + "\n";
  }
  if (!report.runEndsWith.empty()) out += "run: ends with: " + report.runEndsWith + "\n";
  for (const OptionResult& o : report.options) {
    std::string n = "option " + std::to_string(o.number);
    out += n + ": " + o.entry + "\n";
    if (!o.endsWith.empty())
      out += n + ": ends with: " + o.endsWith + "\n";
    else
      out += n + ": installs " + std::to_string(o.plan.files.size()) + " files, " + std::to_string(o.copiedBytes) +
             " bytes\n";
    if (withPlan && o.endsWith.empty()) PlanText(o.plan, o.copiedBytes, &out);
  }
  out += "disccheck: " + std::to_string(report.errors) + (report.errors == 1 ? " error, " : " errors, ") +
         std::to_string(report.warnings) + (report.warnings == 1 ? " warning\n" : " warnings\n");
  return out;
}

std::string ReportJson(const CheckReport& report, bool withPlan) {
  std::string s = "{\"errors\":" + std::to_string(report.errors) + ",\"warnings\":" + std::to_string(report.warnings);
  s += ",\"diagnostics\":" + JsonArray(report.diagnostics, [](const Diagnostic& d) {
    return std::string("{\"severity\":\"") + SeverityName(d.severity) + "\",\"file\":" + Json(d.file) +
           ",\"line\":" + std::to_string(d.line) + ",\"column\":" + std::to_string(d.column) +
           ",\"message\":" + JsonOrNull(d.message) + ",\"explanation\":" + Json(d.explanation) + "}";
  });
  s += ",\"endsWith\":" + JsonOrNull(report.runEndsWith);
  s += ",\"options\":" + JsonArray(report.options, [&](const OptionResult& o) {
    std::string e = "{\"number\":" + std::to_string(o.number) + ",\"entry\":" + Json(o.entry) +
                    ",\"endsWith\":" + JsonOrNull(o.endsWith) + ",\"copiedBytes\":" + std::to_string(o.copiedBytes);
    // The key is left out, not set to null, when no plan is wanted or the option ends early, so a
    // reader must test for its presence.
    if (withPlan && o.endsWith.empty()) e += ",\"plan\":" + PlanJson(o.plan, o.copiedBytes);
    return e + "}";
  });
  return s + "}\n";
}

std::string Utf8(const std::string& cp932) {
  std::string utf8;
  Utf8FromCp932(cp932, &utf8);
  return utf8;
}
