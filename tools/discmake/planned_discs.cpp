/*
 * Turns a plan into a tree of nodes keyed by path and answers the checker's listing, opening and
 * measuring from it. CheckPlannedDiscs builds the tree, hands it to CheckDisc as the source and
 * traces each error back to a key of the description. The tree holds its own copies of the made
 * files' bytes, and streams opened on them must be closed before it goes.
 */
#include "planned_discs.h"

#include <string.h>

#include "disc_contents.h"
#include "disc_media.h"
#include "start_menu_names.h"

namespace {

// A file of so many bytes that reads as zeros, seekable as the checker needs.
struct Zeros {
  long long size, at;
};

// Gives 0, the end of the file, at or past the size. With size 10 and place 8, a request for 4
// gets 2 bytes and the next gets none.
ssize_t ReadZeros(void* cookie, char* buffer, size_t size) {
  Zeros* z = (Zeros*)cookie;
  long long left = z->size - z->at;
  size_t n = left <= 0 ? 0 : (size_t)left < size ? (size_t)left : size;
  memset(buffer, 0, n);
  z->at += (long long)n;
  return (ssize_t)n;
}

// Hands the new place back through offset, as fopencookie requires. Size 100 and SEEK_END with -22
// give 78; a place before the start is refused and the old one kept.
int SeekZeros(void* cookie, off64_t* offset, int whence) {
  Zeros* z = (Zeros*)cookie;
  long long to = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? z->at + *offset : z->size + *offset;
  if (to < 0) return -1;
  z->at = to;
  *offset = to;
  return 0;
}

// Called by fclose; frees what Open allocated for the stream.
int CloseZeros(void* cookie) {
  delete (Zeros*)cookie;
  return 0;
}

}  // namespace

PlannedDiscs::PlannedDiscs(const DiscPlan& plan) : discs_(plan.layout.discs) {
  for (int n = 1; n <= discs_; ++n) {
    std::string root = "/disc" + std::to_string(n);
    nodes_[root] = Node{true, nullptr, 0, {}};
    for (const DiscItem& item : DiscContents(plan, n)) {
      std::string path = root + "/" + item.path;
      size_t slash = path.rfind('/');
      std::string name = path.substr(slash + 1);
      HostEntry entry;
      entry.host = name;
      entry.inCodePage = Cp932FromUtf8(name, &entry.name);
      entry.folder = item.folder;
      nodes_[path.substr(0, slash)].entries.push_back(entry);
      const std::string* bytes = nullptr;
      if (!item.folder && item.host.empty()) {
        // A deque, since push_back leaves its elements where they are: the nodes keep pointers to
        // them.
        made_.push_back(item.bytes);
        bytes = &made_.back();
      }
      // A folder must come before what it holds: this assignment empties its entries, so children
      // entered earlier would vanish from List.
      nodes_[path] = Node{item.folder, bytes, item.size, {}};
    }
  }
}

std::vector<std::string> PlannedDiscs::Roots() const {
  std::vector<std::string> roots;
  for (int n = 1; n <= discs_; ++n) roots.push_back("/disc" + std::to_string(n));
  return roots;
}

bool PlannedDiscs::List(const std::string& folder, std::vector<HostEntry>* entries) {
  auto found = nodes_.find(folder);
  if (found == nodes_.end() || !found->second.folder) return false;
  *entries = found->second.entries;
  return true;
}

FILE* PlannedDiscs::Open(const std::string& path) {
  auto found = nodes_.find(path);
  if (found == nodes_.end() || found->second.folder) return nullptr;
  const Node& node = found->second;
  // An empty made file goes on to the zeros below with size 0, as fmemopen may refuse an empty
  // buffer. The const_cast holds because the stream is only read.
  if (node.bytes && !node.bytes->empty())
    return fmemopen(const_cast<char*>(node.bytes->data()), node.bytes->size(), "rb");
  cookie_io_functions_t zeros = {ReadZeros, nullptr, SeekZeros, CloseZeros};
  return fopencookie(new Zeros{node.bytes ? 0 : node.size, 0}, "rb", zeros);
}

long long PlannedDiscs::Size(const std::string& path) {
  auto found = nodes_.find(path);
  return found == nodes_.end() || found->second.folder ? -1 : found->second.size;
}

long long PlannedDiscs::Space(const std::string& root) {
  DiscSpace space;
  for (const auto& node : nodes_) {
    // The slash is compared too, so that "/disc1" does not take in "/disc10/...". The root itself
    // is not counted.
    if (node.first.compare(0, root.size() + 1, root + "/") != 0) continue;
    if (node.second.folder)
      space.AddFolder();
    else
      space.AddFile(node.second.size);
  }
  return space.used();
}

namespace {

// The description's key a diagnostic of the planned discs comes from.
std::string KeyOf(const DiscDescription& description, const DiscPlan& plan, const Diagnostic& d) {
  if (d.file == "install.txt") {
    // install.txt is written a statement a line, in this order.
    static const char* const kLines[] = {"caption", "maker", "title", "bland", "execmessage"};
    if (d.line >= 1 && d.line <= 5) return kLines[d.line - 1];
    // What Start refuses names its statement, or the folder the title and
    // bland make: the one the installer takes for no folder name, else the
    // title, which ends the paths.
    for (const char* key : {"caption", "maker"})
      if (d.explanation.find(key) != std::string::npos) return key;
    std::string title, bland;
    Cp932FromUtf8(description.title, &title);
    Cp932FromUtf8(description.bland, &bland);
    // Bland is blamed only when the title alone would pass.
    if (IsFolderName(title.c_str()) && !IsFolderName(bland.c_str())) return "bland";
    return "title";
  }
  if (d.file.size() == 13 && d.file.compare(0, 8, "filelist") == 0) {
    size_t list = (size_t)(d.file[8] - '0');
    if (list < plan.listKeys.size() && d.line >= 1 && (size_t)d.line <= plan.listKeys[list].size())
      return plan.listKeys[list][d.line - 1];
    return "option." + std::to_string(list);
  }
  if (d.file == "comment.txt") return "comment";
  if (d.file == "installer.bmp") return "picture";
  return "";
}

}  // namespace

int CheckPlannedDiscs(const DiscDescription& description, const DiscPlan& plan, const std::string& programs,
                      std::vector<std::string>* errors) {
  PlannedDiscs discs(plan);
  CheckRequest request;
  request.discs = discs.Roots();
  request.programs = programs;
  request.source = &discs;
  request.measureCopies = true;
  CheckReport report;
  CheckDisc(request, &report);
  for (const Diagnostic& d : report.diagnostics) {
    if (d.severity != kError) continue;
    std::string said = d.message.empty() ? "" : " (the installer: " + d.message + ")";
    errors->push_back(DescriptionPlace(description, KeyOf(description, plan, d)) + d.explanation + said);
  }
  return report.errors;
}
