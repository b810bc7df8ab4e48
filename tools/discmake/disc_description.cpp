#include "disc_description.h"

#include <filesystem>

#include <toml++/toml.h>

namespace {

namespace fs = std::filesystem;

struct Reader {
  const toml::table& table;
  std::string where;
  std::string* error;

  bool Fail(const std::string& key, const std::string& what) {
    *error = where + key + " " + what;
    return false;
  }
  // A string value; required ones must be there.
  bool Text(const std::string& key, std::string* out, bool required, bool* present = nullptr) {
    const toml::node* node = table.get(key);
    if (present) *present = node != nullptr;
    if (!node) return required ? Fail(key, "is missing") : true;
    if (!node->is_string()) return Fail(key, "must be a string");
    *out = **node->as_string();
    return true;
  }
  bool Strings(const std::string& key, std::vector<std::string>* out) {
    const toml::node* node = table.get(key);
    if (!node) return Fail(key, "is missing");
    const toml::array* array = node->as_array();
    if (!array || array->empty()) return Fail(key, "must be a list of strings, not empty");
    for (const toml::node& item : *array) {
      if (!item.is_string()) return Fail(key, "must be a list of strings");
      out->push_back(**item.as_string());
    }
    return true;
  }
  bool OnlyKeys(std::initializer_list<const char*> known) {
    for (const auto& entry : table) {
      bool found = false;
      for (const char* k : known) found = found || entry.first.str() == k;
      if (!found) return Fail(std::string(entry.first.str()), "is not a key discmake knows");
    }
    return true;
  }
};

std::string Beside(const fs::path& folder, const std::string& path) {
  return path.empty() ? path : (folder / fs::u8path(path)).u8string();
}

}  // namespace

bool ReadDescriptionFile(const std::string& path, DiscDescription* d, std::string* error) {
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    *error = path + ":" + std::to_string(e.source().begin.line) + ":" + std::to_string(e.source().begin.column) + ": " +
             std::string(e.description());
    return false;
  }
  Reader top{root, path + ": ", error};
  if (!top.OnlyKeys({"caption", "maker", "title", "bland", "execmessage", "program", "comment", "picture", "directx",
                     "disc_name", "media", "option", "version", "description", "copyright", "icon"}) ||
      !top.Text("caption", &d->caption, true) || !top.Text("maker", &d->maker, true) ||
      !top.Text("title", &d->title, true) || !top.Text("bland", &d->bland, true) ||
      !top.Text("execmessage", &d->execmessage, false, &d->hasExecmessage) || !top.Text("program", &d->program, true) ||
      !top.Text("comment", &d->comment, false) || !top.Text("picture", &d->picture, false) ||
      !top.Text("directx", &d->directx, false) || !top.Text("disc_name", &d->discName, false) ||
      !top.Text("media", &d->media, false) || !top.Text("version", &d->version, false) ||
      !top.Text("description", &d->description, false) || !top.Text("copyright", &d->copyright, false) ||
      !top.Text("icon", &d->icon, false))
    return false;
  fs::path folder = fs::u8path(path).parent_path();
  d->comment = Beside(folder, d->comment);
  d->picture = Beside(folder, d->picture);
  d->directx = Beside(folder, d->directx);
  d->icon = Beside(folder, d->icon);

  const toml::array* options = root["option"].as_array();
  if (!options || options->empty()) return top.Fail("[[option]]", "is missing: at least one install option");
  if (options->size() > 10)
    return top.Fail("[[option]]",
                    "is given " + std::to_string(options->size()) + " times: the installer offers at most 10 options");
  for (size_t n = 0; n < options->size(); ++n) {
    const toml::table* table = (*options)[n].as_table();
    if (!table) return top.Fail("option", "must be a table ([[option]])");
    Reader option{*table, path + ": option " + std::to_string(n + 1) + ": ", error};
    DescribedOption described;
    if (!option.OnlyKeys({"name", "include", "shortcuts"}) || !option.Text("name", &described.name, true) ||
        !option.Strings("include", &described.include))
      return false;
    if (const toml::node* shortcuts = table->get("shortcuts")) {
      const toml::array* list = shortcuts->as_array();
      if (!list) return option.Fail("shortcuts", "must be a list of { name = ..., target = ... }");
      for (const toml::node& item : *list) {
        const toml::table* entry = item.as_table();
        if (!entry) return option.Fail("shortcuts", "must be a list of { name = ..., target = ... }");
        Reader shortcut{*entry, option.where + "shortcuts: ", error};
        DescribedShortcut s;
        if (!shortcut.OnlyKeys({"name", "target"}) || !shortcut.Text("name", &s.name, true) ||
            !shortcut.Text("target", &s.target, true))
          return false;
        described.shortcuts.push_back(s);
      }
      if (described.shortcuts.size() > 5) return option.Fail("shortcuts", "has more than the 5 a file list may make");
    }
    d->options.push_back(described);
  }
  return true;
}

std::string DiscName(const DiscDescription& description, int n) {
  std::string name = description.discName.empty() ? description.caption + " ディスク{n}" : description.discName;
  for (size_t at = name.find("{n}"); at != std::string::npos; at = name.find("{n}", at))
    name.replace(at, 3, std::to_string(n));
  return name;
}
