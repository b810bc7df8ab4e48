// An animated lossless WebP written frame by frame. libwebp's animation
// encoder takes the frames in groups of a few, each group on a thread of its
// own; what it makes of a group goes to the file at once, in order, so that
// memory holds a few groups whatever the number of frames.
#pragma once
#include <stdint.h>

#include <deque>
#include <future>
#include <string>
#include <vector>

#include "pending_file.h"
#include "whirl_test_support.h"

class WebpAnimation {
 public:
  explicit WebpAnimation(const WhirlWindow& window);
  ~WebpAnimation();  // waits for the groups under way
  WebpAnimation(const WebpAnimation&) = delete;
  WebpAnimation& operator=(const WebpAnimation&) = delete;

  int Open(const std::string& path, std::string* error);
  // A frame (picture buffer layout) shown from `start` ms on, until the next
  // frame's start. A frame equal to the one before it is not stored again:
  // the one before is shown longer.
  int AddFrame(const Picture& frame, uint32_t start, std::string* error);
  // Ends the last frame at `end` ms and puts the file in place.
  int Finish(uint32_t end, std::string* error);

  // The frames of one group and when each starts; a group's first frame is
  // stored whole, the others by what changed.
  struct Group {
    std::vector<Picture> frames;
    std::vector<uint32_t> starts;
  };
  // What the encoder made of a group: its frames as ANMF chunks, ready to be
  // put in the file, or the encoder's complaint.
  struct EncodedGroup {
    int ok;
    std::string chunks, error;
    bool alpha;  // some frame has transparent pixels (what an earlier frame shows)
  };
  static EncodedGroup Encode(const WhirlWindow& window, const Group& group, uint32_t end);

 private:
  int SendGroup(uint32_t end, std::string* error);
  int WriteOldestGroup(std::string* error);

  const WhirlWindow& window_;
  std::string path_;
  PendingFile file_;
  size_t framesPerGroup_, groupsAtOnce_;
  Group group_;
  std::deque<std::future<EncodedGroup>> underWay_;
  bool alpha_ = false;
};
