/*
 * Puts the discs' files and folders on the host file system, converts the title picture and has
 * xorriso make an image from a folder. Times come from FixedTime rather than the clock, so that
 * repeated runs can give the same dates. Folder times have to be fixed after the contents are
 * written and before the image is made. Failures return false with a message, and what was already
 * written is left in place.
 */
#include "disc_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include <Magick++.h>

namespace fs = std::filesystem;

// SOURCE_DATE_EPOCH counts if it is made up wholly of digits; an empty value, -5 or 12a falls back
// to the constant.
long long FixedTime() {
  const char* epoch = getenv("SOURCE_DATE_EPOCH");
  if (epoch && *epoch && strspn(epoch, "0123456789") == strlen(epoch)) return atoll(epoch);
  return 946684800;  // 2000-01-01 00:00:00 UTC
}

namespace {

bool SetFixedTime(const std::string& path, std::string* error) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = (time_t)FixedTime();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
  *error = path + ": " + strerror(errno);
  return false;
}

bool CopyBytes(const std::string& from, const std::string& to, std::string* error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = from + ": " + strerror(errno);
    return false;
  }
  // O_EXCL refuses a name that is already there, so two items with one path end in an error
  // instead of an overwritten file.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = to + ": " + strerror(errno);
    close(in);
    return false;
  }
  // In the kernel where it can (no trip through this process), else by reads
  // and writes.
  bool ok = true, inKernel = true;
  for (;;) {
    // Null offsets make the call move both files' own positions, so the loop goes on where the
    // last call stopped. For the same reason the fallback below can take over in the middle of a
    // file.
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      inKernel = false;
      break;
    }
    if (n < 0) {
      *error = to + ": " + strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
  }
  static std::vector<char> buffer(1 << 20);
  for (; ok && !inKernel;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = from + ": " + strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than asked, so the rest is offered again. A result of 0 is
    // treated as a full disk, as the loop would otherwise not end.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        *error = to + ": " + strerror(w < 0 ? errno : ENOSPC);
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  close(in);
  // Some file systems report a failed write only at close. An earlier error keeps its own message.
  if (close(out) != 0 && ok) {
    *error = to + ": " + strerror(errno);
    ok = false;
  }
  // The time is set last, because writing the contents would change it again.
  return ok && SetFixedTime(to, error);
}

}  // namespace

// Tries a hard link first unless a copy is asked for. A linked file shares its inode with the
// source, so its time is left alone here; setting it would change the source file's time too.
// linked tells the caller which of the two happened.
bool PlaceFile(const std::string& from, const std::string& to, bool copy, bool* linked, std::string* error) {
  *linked = false;
  if (!copy) {
    // The flag links what a symbolic link points to, not the symbolic link itself.
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *linked = true;
      return true;
    }
    // Another file system, or one without hard links: a copy instead.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EACCES) {
      *error = to + ": " + strerror(errno);
      return false;
    }
  }
  return CopyBytes(from, to, error);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string* error) {
  // The x makes fopen fail if the file exists, in line with O_EXCL in CopyBytes.
  FILE* f = fopen(path.c_str(), "wbx");
  if (!f) {
    *error = path + ": " + strerror(errno);
    return false;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands on the left so that it runs even after a short write; it also flushes, so its
  // result counts.
  ok = (fclose(f) == 0) && ok;
  if (!ok) {
    *error = path + ": cannot be written";
    return false;
  }
  return SetFixedTime(path, error);
}

bool MakeFolder(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  *error = path + ": " + strerror(errno);
  return false;
}

// Call it once nothing more will be added below root, because a new entry changes its folder's
// time. The iterator gives a folder before its subfolders, so going through the list backwards
// takes the deepest first.
bool FixFolderTimes(const std::string& root, std::string* error) {
  std::vector<std::string> folders{root};
  std::error_code failed;
  for (fs::recursive_directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed))
    if (it->is_directory(failed)) folders.push_back(it->path().string());
  if (failed) {
    *error = root + ": " + failed.message();
    return false;
  }
  // Deepest first: setting a folder's time after its contents are done.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (!SetFixedTime(*it, error)) return false;
  return true;
}

bool TitleBitmap(const std::string& picture, std::string* bmp, std::string* error) {
  try {
    Magick::Image image;
    image.read(picture);
    Magick::Image canvas(Magick::Geometry(256, 256), Magick::Color(0, 0, 0));
    if (image.columns() != 256 || image.rows() != 256) {
      // This geometry keeps the proportions and enlarges small pictures too. A picture of 512 by
      // 256 becomes 256 by 128 and sits between two black bands of 64 rows.
      Magick::Geometry fit(256, 256);
      image.resize(fit);
    }
    // Composited over black, so transparent parts of the picture come out black.
    canvas.composite(image, Magick::CenterGravity, Magick::OverCompositeOp);
    canvas.type(Magick::TrueColorType);
    canvas.matte(false);
    canvas.strip();
    canvas.magick("BMP3");
    Magick::Blob blob;
    canvas.write(&blob);
    bmp->assign((const char*)blob.data(), blob.length());
    return true;
  } catch (const Magick::Exception& e) {
    // ImageMagick's own words, without the program name it puts before them.
    std::string why = e.what();
    if (why.compare(0, 10, "discmake: ") == 0) why.erase(0, 10);
    *error = "the title picture " + picture + " cannot be read: " + why;
    return false;
  }
}

bool MakeIsoImage(const std::string& folder, const std::string& iso, const std::string& volume, std::string* error) {
  char when[32];
  time_t fixed = (time_t)FixedTime();
  struct tm utc;
  // UTC keeps the image's date free of the caller's time zone. The last two digits are hundredths,
  // so the default time gives 2000010100000000.
  gmtime_r(&fixed, &utc);
  strftime(when, sizeof when, "%Y%m%d%H%M%S00", &utc);
  std::vector<std::string> args = {"xorriso",
                                   "-as",
                                   "mkisofs",
                                   "-quiet",
                                   "-input-charset",
                                   "UTF-8",
                                   "-iso-level",
                                   "2",
                                   "-J",
                                   "-joliet-long",
                                   "-r",
                                   "-V",
                                   volume,
                                   "--modification-date=" + std::string(when),
                                   "--set_all_file_dates",
                                   when,
                                   "-o",
                                   iso,
                                   folder};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the child has
  // called execvp.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Its chatter is shown only when it fails.
  const char* temp = getenv("TMPDIR");
  std::string said = std::string(temp != nullptr && *temp ? temp : "/tmp") + "/discmake-xorriso.XXXXXX";
  int saidFd = mkstemp(&said[0]);
  if (saidFd < 0) {
    *error = std::string("xorriso's messages cannot be kept: ") + strerror(errno);
    return false;
  }
  // The name is removed at once while the open descriptor keeps the file, so no way out of here
  // leaves it behind.
  unlink(said.c_str());
  pid_t pid = fork();
  if (pid < 0) {
    close(saidFd);
    *error = std::string("xorriso cannot be started: ") + strerror(errno);
    return false;
  }
  if (pid == 0) {
    dup2(saidFd, 1);
    dup2(saidFd, 2);
    // The names are UTF-8 whatever the caller's locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp("xorriso", argv.data());
    // Reached only if execvp failed. Standard error already goes to the kept file, so this text
    // becomes part of the parent's error message.
    fprintf(stderr, "discmake: xorriso: %s (install the xorriso package)\n", strerror(errno));
    // _exit, unlike exit, does not flush the stdio buffers copied from the parent, whose pending
    // output would otherwise appear twice.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  bool made = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!made) {
    std::string text;
    char buffer[4096];
    // The child wrote through the same open file and so moved the shared position to the end;
    // without going back, nothing would be read.
    lseek(saidFd, 0, SEEK_SET);
    for (ssize_t n; (n = read(saidFd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    *error = "xorriso could not make " + iso + ":\n" + text;
  }
  close(saidFd);
  return made;
}

ProgressLine::ProgressLine(bool shown) : shown_(shown), terminal_(isatty(2)) {}

void ProgressLine::Show(const std::string& text, bool force) {
  if (!shown_) return;
  long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  // Updates closer together than 200 ms on a terminal, or 5 s in a log, are dropped; force lets
  // one through and restarts the interval.
  if (!force && now - lastMs_ < (terminal_ ? 200 : 5000)) return;
  lastMs_ = now;
  if (terminal_) {
    // Goes back to the line's start and clears it, so a shorter text leaves nothing of a longer
    // one.
    fprintf(stderr, "\r\033[Kdiscmake: %s", text.c_str());
    dirty_ = true;
  } else {
    fprintf(stderr, "discmake: %s\n", text.c_str());
  }
  fflush(stderr);
}

// Ends the terminal line left open by Show, so later output starts on its own line; a second call
// does nothing.
void ProgressLine::Done() {
  if (dirty_) fputc('\n', stderr);
  dirty_ = false;
}
