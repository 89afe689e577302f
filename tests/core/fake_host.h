// A small in-memory host for the core tests: it records every service request, message, panel
// and monitor call, answers panel opens from a queue, and can withhold a service or refuse a
// panel. Controls keep the values the module sets, so a panel's OK reads back what it wrote.
#ifndef TESTS_CORE_FAKE_HOST_H
#define TESTS_CORE_FAKE_HOST_H

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"

namespace core_test {

struct Message {
  std::string kind, line1, line2;  // line2 "(none)" when null
  bool operator==(const Message &o) const {
    return kind == o.kind && line1 == o.line1 && line2 == o.line2;
  }
};

struct FakeControl {
  LWControl lw{};
  std::string cls;
  int ivalue = 0;
  double fvalue = 0.0;
  std::string text;
  LWCtlEventFunc event = nullptr;
  void *user_data = nullptr;
};

struct FakePanel {
  std::string title;
  int keep_front = -1;
  int result = 0;
  std::vector<std::unique_ptr<FakeControl>> controls;
  void *user_data = nullptr;
};

struct FakeHost {
  std::set<std::string> withheld;
  std::vector<std::string> asked;  // service names, in the order asked
  std::vector<Message> messages;
  std::string images = "/images";
  bool refuse_panels = false;
  bool give_monitor = true;

  std::deque<int> answers;                      // what each blocking open returns; empty: Cancel
  std::vector<std::string> opens;               // title and flags of each open, "title/0x13"
  std::vector<std::string> created, destroyed;  // panel titles
  std::set<FakePanel *> live;
  int rasters_live = 0;
  int monitors_made = 0;
  int edits = 0;

  FakeHost();
  ~FakeHost();
  LWGlobalFunc *global() const;
  LWModCommand *command() { return &command_; }

 private:
  LWModCommand command_{};
};

// The fake that the global function currently serves.
FakeHost *current_fake();

// Escape is down at the next `polls` key polls.
void hold_escape(int polls);

}  // namespace core_test

#endif
