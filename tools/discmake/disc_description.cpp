/*
 * Reads a studio's TOML description into a DiscDescription and answers later questions about where
 * a value came from. The text is first made ASCII, then parsed, then read table by table through a
 * Reader, which stores values and notes their lines under dotted keys. DescriptionPlace looks up
 * those same keys, so both sides must spell them alike. The first fault ends the reading with one
 * message, and the description may then be partly filled.
 */
#include "disc_description.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <toml++/toml.h>

#include "description_text.h"

namespace {

namespace fs = std::filesystem;

// Reads one table: the file's top, an option or a shortcut. It holds a reference to the table and
// writes through d and error, so the parsed root must outlive it.
struct Reader {
  const toml::table& table;
  std::string path;    // the file
  std::string where;   // "" or "option 0: "
  std::string prefix;  // of the keys' names in DiscDescription::lines: "" or "option.0."
  DiscDescription* d;
  std::string* error;

  // The message begins with the file and the line of what it concerns (the
  // table's own for a key it lacks, none for the file's top).
  bool Fail(const std::string& key, const std::string& what, const toml::source_region& at) {
    std::string line = at.begin.line ? ":" + std::to_string(at.begin.line) : "";
    *error = path + line + ": " + where + key + " " + what;
    return false;
  }
  // Picks the place to report: the value's own line if the key is there, the table's line if an
  // option or shortcut lacks it, and no line if the file's top lacks it.
  bool Fail(const std::string& key, const std::string& what) {
    const toml::node* node = table.get(key);
    return Fail(key, what, node ? node->source() : prefix.empty() ? toml::source_region{} : table.source());
  }
  void Note(const std::string& key, const toml::node& node) { d->lines[prefix + key] = (int)node.source().begin.line; }
  // A string value; required ones must be there.
  bool Text(const std::string& key, std::string* out, bool required, bool* present = nullptr) {
    const toml::node* node = table.get(key);
    // Set before the type check, so a caller can tell an absent key from one given as an empty
    // string.
    if (present) *present = node != nullptr;
    if (!node) return required ? Fail(key, "is missing") : true;
    if (!node->is_string()) return Fail(key, "must be a string");
    *out = **node->as_string();
    Note(key, *node);
    return true;
  }
  bool Strings(const std::string& key, std::vector<std::string>* out) {
    const toml::node* node = table.get(key);
    if (!node) return Fail(key, "is missing");
    const toml::array* array = node->as_array();
    if (!array || array->empty()) return Fail(key, "must be a list of strings, not empty");
    // Items are added as they are checked, so a wrong one in the middle leaves the earlier ones in
    // out.
    for (const toml::node& item : *array) {
      if (!item.is_string()) return Fail(key, "must be a list of strings", item.source());
      out->push_back(**item.as_string());
    }
    Note(key, *node);
    return true;
  }
  // Runs before the values are read, so a misspelt optional key is refused instead of being
  // silently passed over.
  bool OnlyKeys(std::initializer_list<const char*> known) {
    for (const auto& entry : table) {
      bool found = false;
      for (const char* k : known) found = found || entry.first.str() == k;
      if (!found) return Fail(std::string(entry.first.str()), "is not a key discmake knows", entry.second.source());
    }
    return true;
  }
};

// An empty path must stay empty, since it means not given; joining it would yield the folder
// itself. With the description at discs/game.toml, notes.txt becomes discs/notes.txt, while an
// absolute path replaces the folder.
std::string Beside(const fs::path& folder, const std::string& path) {
  return path.empty() ? path : (folder / fs::u8path(path)).u8string();
}

}  // namespace

bool ReadDescriptionFile(const std::string& path, DiscDescription* d, std::string* error) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit, which is what this catches. An empty file opens
  // normally and goes on as empty text.
  if (!in && !in.eof()) {
    *error = path + ": cannot be read";
    return false;
  }
  return ReadDescriptionText(text, path, d, error);
}

bool ReadDescriptionText(const std::string& text, const std::string& path, DiscDescription* d, std::string* error) {
  DescriptionText prepared;
  std::string why;
  if (!prepared.Prepare(text, &why)) {
    *error = path + ":" + why;
    return false;
  }
  // Recorded before parsing, because an empty file name tells DescriptionPlace that the values
  // came from the command line.
  d->file = path;
  toml::table root;
  try {
    root = toml::parse(prepared.ascii(), path);
  } catch (const toml::parse_error& e) {
    // Escapes lengthen a line of the prepared text but add no lines, so the parser's line stands
    // and its column has to be mapped back.
    int line = (int)e.source().begin.line;
    *error = path + ":" + std::to_string(line) + ":" +
             std::to_string(prepared.OriginalColumn(line, (int)e.source().begin.column)) + ": " +
             std::string(e.description());
    return false;
  }
  Reader top{root, path, "", "", d, error};
  // The chain stops at the first failure, so the message in error is that of the first fault found
  // in this order.
  if (!top.OnlyKeys({"caption", "maker", "title", "bland", "execmessage", "program", "comment", "picture", "directx",
                     "disc_name", "media", "option", "version", "description", "copyright", "icon",
                     "certificate", "private_key"}) ||
      !top.Text("caption", &d->caption, true) || !top.Text("maker", &d->maker, true) ||
      !top.Text("title", &d->title, true) || !top.Text("bland", &d->bland, true) ||
      !top.Text("execmessage", &d->execmessage, false, &d->hasExecmessage) || !top.Text("program", &d->program, true) ||
      !top.Text("comment", &d->comment, false) || !top.Text("picture", &d->picture, false) ||
      !top.Text("directx", &d->directx, false) || !top.Text("disc_name", &d->discName, false) ||
      !top.Text("media", &d->media, false) || !top.Text("version", &d->version, false) ||
      !top.Text("description", &d->description, false) || !top.Text("copyright", &d->copyright, false) ||
      !top.Text("icon", &d->icon, false) || !top.Text("certificate", &d->certificate, false) ||
      !top.Text("private_key", &d->key, false))
    return false;
  // Host paths are taken from the description's folder, not the working directory. program is left
  // alone because it is a path in the game folder.
  fs::path folder = fs::u8path(path).parent_path();
  d->comment = Beside(folder, d->comment);
  d->picture = Beside(folder, d->picture);
  d->directx = Beside(folder, d->directx);
  d->icon = Beside(folder, d->icon);
  d->certificate = Beside(folder, d->certificate);
  d->key = Beside(folder, d->key);

  // as_array gives null both for an absent key and for a value that is not an array, so either
  // ends in the same message.
  const toml::array* options = root["option"].as_array();
  if (!options || options->empty()) return top.Fail("[[option]]", "is missing: at least one install option");
  // Checked before the loop; index 10 is the eleventh option, the first one too many, and its line
  // is the one reported.
  if (options->size() > 10)
    return top.Fail("[[option]]",
                    "is given " + std::to_string(options->size()) + " times: the installer offers at most 10 options",
                    (*options)[10].source());
  for (size_t n = 0; n < options->size(); ++n) {
    const toml::table* table = (*options)[n].as_table();
    if (!table) return top.Fail("option", "must be a table ([[option]])", (*options)[n].source());
    // The table's own line, kept under a key such as option.0, is what DescriptionPlace falls back
    // to for a key the option lacks.
    d->lines["option." + std::to_string(n)] = (int)table->source().begin.line;
    std::string number = std::to_string(n);
    Reader option{*table, path, "option " + number + ": ", "option." + number + ".", d, error};
    DescribedOption described;
    if (!option.OnlyKeys({"name", "include", "shortcuts"}) || !option.Text("name", &described.name, true) ||
        !option.Strings("include", &described.include))
      return false;
    if (const toml::node* shortcuts = table->get("shortcuts")) {
      const toml::array* list = shortcuts->as_array();
      if (!list) return option.Fail("shortcuts", "must be a list of { name = ..., target = ... }");
      option.Note("shortcuts", *shortcuts);
      for (const toml::node& item : *list) {
        const toml::table* entry = item.as_table();
        if (!entry) return option.Fail("shortcuts", "must be a list of { name = ..., target = ... }", item.source());
        // The number of shortcuts stored so far is this one's index, as it is added only after it
        // has been read. The second of option 0 gets option.0.shortcut.1.name, the key
        // FileListTexts also uses.
        std::string at = option.prefix + "shortcut." + std::to_string(described.shortcuts.size()) + ".";
        Reader shortcut{*entry, path, option.where + "shortcuts: ", at, d, error};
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

std::string DescriptionPlace(const DiscDescription& d, const std::string& key) {
  if (d.file.empty()) {
    // The command line names the texts; its one option is its own.
    static const char* const kArguments[] = {"caption", "maker",   "title",   "bland",  "execmessage",
                                             "program", "comment", "picture", "directx"};
    for (const char* argument : kArguments)
      if (key == argument) return std::string("--") + argument + ": ";
    return "";
  }
  auto line = d.lines.find(key);
  // A key of an option or a shortcut that is not there: the line of its table.
  for (std::string up = key; line == d.lines.end() && up.rfind('.') != std::string::npos;) {
    // Cuts the key back one part at a time until a noted line is found. If
    // option.0.shortcut.1.target is absent, option.0.shortcut.1 and option.0.shortcut are tried in
    // vain and option.0 gives the line. A key without a dot, such as disc_name, gets the file name
    // alone.
    up.erase(up.rfind('.'));
    line = d.lines.find(up);
  }
  return d.file + (line == d.lines.end() ? "" : ":" + std::to_string(line->second)) + ": ";
}

std::string DiscName(const DiscDescription& description, int n) {
  std::string name = description.discName.empty() ? description.caption + " ディスク{n}" : description.discName;
  // The search goes on from the place just replaced, which now holds digits and cannot match
  // again, so the loop ends. A name may hold {n} more than once; Disc {n} becomes Disc 2 for n =
  // 2.
  for (size_t at = name.find("{n}"); at != std::string::npos; at = name.find("{n}", at))
    name.replace(at, 3, std::to_string(n));
  return name;
}
